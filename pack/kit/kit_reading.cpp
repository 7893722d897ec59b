#include "pack/kit/kit_reading.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>

#include "dos/host/host_dos.h"
#include "dos/host/memory_file_system.h"
#include "dos/services.h"
#include "pack/kit/safe_paths.h"
#include "pack/platform/error_texts.h"
#include "pack/platform/file_io.h"
#include "pack/platform/host_system.h"
#include "pack/kit/methods.h"
#include "sfx/archive_format.h"
#include "sfx/archive_walk.h"
#include "sfx/console.h"
#include "sfx/context.h"
#include "sfx/start_up.h"

namespace pack {

namespace {

constexpr size_t MZ_HEADER_MIN = 6;
constexpr uint32_t MZ_PAGE_SIZE = 512;

bool starts_with_mz(std::span<const uint8_t> file) {
  return file.size() >= 2 && ((file[0] == 'M' && file[1] == 'Z') || (file[0] == 'Z' && file[1] == 'M'));
}

// 512 × (pages − 1) + bytes in the last page, a last page of 0 being full.
uint32_t mz_declared_size(std::span<const uint8_t> file) {
  const uint16_t last_page = sfx::le16(&file[2]);
  const uint16_t pages = sfx::le16(&file[4]);
  if (pages == 0) return 0;
  return MZ_PAGE_SIZE * (pages - 1u) + (last_page == 0 ? MZ_PAGE_SIZE : last_page);
}

// A header, or the end marker, that the extractor would accept at `offset`.
bool valid_header_at(const KitSource& file, uint32_t offset) {
  sfx::EntryHeader header{};
  auto* bytes = reinterpret_cast<uint8_t*>(&header);
  std::fill(bytes + 1, bytes + sizeof header, 0xFF);
  file.read_at(offset, {bytes, sizeof header});
  return sfx::header_is_valid(header);
}

// The tag's bytes also turn up where no fields follow them (a host build's
// debug information records the constant, for one); the fields proper end
// in a fallback name: printable characters and a zero within 13 bytes.
bool has_fallback_name(std::span<const uint8_t> image, size_t tag_pos) {
  const size_t name_pos = tag_pos + sfx::IMAGE_FIELDS_TAG_SIZE + 4;
  if (name_pos + sfx::FALLBACK_NAME_SIZE > image.size()) return false;
  const std::span<const uint8_t> name = image.subspan(name_pos, sfx::FALLBACK_NAME_SIZE);
  const auto end = std::find(name.begin(), name.end(), 0);
  return end != name.begin() && end != name.end() &&
         std::all_of(name.begin(), end, [](uint8_t c) { return c > 0x20 && c < 0x7F; });
}

}  // namespace

std::vector<size_t> find_image_fields(std::span<const uint8_t> image) {
  const std::span<const uint8_t> tag(reinterpret_cast<const uint8_t*>(sfx::IMAGE_FIELDS_TAG),
                                     sfx::IMAGE_FIELDS_TAG_SIZE);
  std::vector<size_t> found;
  for (auto at = image.begin();; ++at) {
    at = std::search(at, image.end(), tag.begin(), tag.end());
    if (at == image.end()) break;
    const auto pos = static_cast<size_t>(at - image.begin());
    if (has_fallback_name(image, pos)) found.push_back(pos);
  }
  return found;
}

namespace {

// The image fields are looked for in pieces of the file, each read with
// the fields' length after it, so that fields that start in one piece are
// read whole.
constexpr size_t SCAN_PIECE = 1 << 20;
constexpr size_t FIELDS_SIZE = sizeof(sfx::ImageFields);

}  // namespace

ArchiveLocation locate_archive(const KitSource& file) {
  const uint64_t size = file.size();
  const std::vector<uint8_t> start = file.read(0, MZ_HEADER_MIN);
  if (!start.empty() && start[0] == sfx::ENTRY_MARKER) return {0, {}};

  // The program's own fields come first; the archive behind it may hold more
  // copies of the tag (a kit that ships the extractor), whose offsets do not
  // lead to a header.
  const std::span<const uint8_t> tag(reinterpret_cast<const uint8_t*>(sfx::IMAGE_FIELDS_TAG),
                                     sfx::IMAGE_FIELDS_TAG_SIZE);
  std::optional<std::pair<size_t, uint32_t>> first;  // the first fields' position and archive_offset
  for (uint64_t piece_pos = 0; piece_pos < size; piece_pos += SCAN_PIECE) {
    const std::vector<uint8_t> piece = file.read(piece_pos, SCAN_PIECE + FIELDS_SIZE);
    const auto piece_end = piece.begin() + std::min(piece.size(), SCAN_PIECE + tag.size() - 1);
    for (auto at = piece.begin();; ++at) {
      at = std::search(at, piece_end, tag.begin(), tag.end());
      if (at == piece_end) break;
      const auto in_piece = static_cast<size_t>(at - piece.begin());
      if (in_piece >= SCAN_PIECE) break;  // the next piece finds it
      if (!has_fallback_name(piece, in_piece)) continue;
      const auto pos = static_cast<size_t>(piece_pos + in_piece);
      const uint32_t offset = sfx::le32(&piece[in_piece + sfx::IMAGE_FIELDS_TAG_SIZE]);
      if (valid_header_at(file, offset)) return {offset, {}, pos};
      if (!first) first.emplace(pos, offset);
    }
  }
  if (first) {
    const uint32_t offset = first->second;
    if (offset == 0) return {0, "a self-extractor program with no archive joined to it"};
    if (offset > size) return {0, "the archive offset in the program lies past the end of the file"};
    if (offset == size) return {0, "a self-extractor program with nothing joined after it"};
    return {offset, {}, first->first};
  }

  if (starts_with_mz(start) && start.size() >= MZ_HEADER_MIN) {
    const uint32_t offset = mz_declared_size(start);
    if (!valid_header_at(file, offset)) {
      return {0, "no archive header at offset " + std::to_string(offset) +
                     ", where the MZ header says the program ends"};
    }
    return {offset, {}};
  }
  return {0, "not an archive: no entry header at the start, no self-extractor fields, no MZ header"};
}

ArchiveLocation locate_archive(std::span<const uint8_t> file) { return locate_archive(KitSource(file)); }

size_t KitSource::read_at(uint64_t position, std::span<uint8_t> out) const {
  if (file_.is_open()) return file_.read_at(position, out);
  if (position >= bytes_.size()) return 0;
  const size_t got = static_cast<size_t>(std::min<uint64_t>(out.size(), bytes_.size() - position));
  std::copy_n(bytes_.begin() + static_cast<ptrdiff_t>(position), got, out.begin());
  return got;
}

std::vector<uint8_t> KitSource::read(uint64_t position, size_t count) const {
  const uint64_t available = position < size() ? size() - position : 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(count, available)));
  bytes.resize(read_at(position, bytes));
  return bytes;
}

namespace {

// The kit's name on the file system in memory.
constexpr char KIT_PATH[] = "\\KIT.EXE";

// The records of a floppy set are short: of a longer one no more is read
// than tells that it is longer.
constexpr uint32_t SET_RECORD_MOST = 64;

// The kit as the file system in memory gives it to the walk: read from
// where it lies as the walk asks.
class KitContents final : public dos::host::FileContents {
 public:
  explicit KitContents(std::shared_ptr<const KitSource> source) : source_(std::move(source)) {}
  uint64_t size() const override { return source_->size(); }
  size_t read_at(uint64_t position, uint8_t* buffer, size_t count) const override {
    return source_->read_at(position, {buffer, count});
  }

 private:
  std::shared_ptr<const KitSource> source_;
};

// Collects what the walk meets. Comments of entry 0 arrive before any entry;
// those of an entry, like its path, between its header and its entry call.
class InspectingObserver {
 public:
  InspectingObserver(std::shared_ptr<const KitSource> file, uint32_t archive_offset, ArchiveInspection& inspection)
      : file_(std::move(file)), archive_offset_(archive_offset), inspection_(inspection) {}

  // A record cut short leaves the walk at the end of the file, where the
  // area then lacks its closing record too: that adds nothing.
  void damaged(sfx::WalkDamage kind, uint32_t position) {
    // Told when its header is read, before it is applied.
    if (kind == sfx::WalkDamage::RECORD_CUT_SHORT) record_cut_short_ = true;
    const std::vector<DamageReport>& damage = inspection_.damage;
    if (kind == sfx::WalkDamage::NO_CLOSING_RECORD && !damage.empty() &&
        damage.back().kind == sfx::WalkDamage::RECORD_CUT_SHORT) {
      return;
    }
    inspection_.damage.push_back({kind, position, false, 0, inspection_.entries.size()});
  }
  void skipped(uint32_t bytes) {
    inspection_.damage.back().resynchronised = true;
    inspection_.damage.back().skipped = bytes;
  }
  void comment_piece(const char* text) { comment_ += text; }
  void comment_end() {
    (sfx::ctx.entry_number == 0 ? inspection_.archive_comments : entry_comments_).push_back(std::move(comment_));
    comment_.clear();
  }
  void archive_comment_shown() {}
  void path_stored() { path_cut_short_ = record_cut_short_; }
  // A set's records; any other is left to a later version.
  void other_record(uint32_t data_pos) {
    const std::vector<uint8_t> data = file_->read(data_pos, std::min<uint32_t>(sfx::le32(sfx::ctx.record.length), SET_RECORD_MOST + 1));
    const uint16_t number = sfx::le16(sfx::ctx.record.entry);
    if (sfx::ctx.record.type == sfx::RECORD_VOLUME && number == 0 && data.size() == 2 && data[0] >= 1 &&
        data[0] <= data[1]) {
      inspection_.volume_number = data[0];
      inspection_.volume_count = data[1];
    }
    PartRecord part;
    if (sfx::ctx.record.type == sfx::RECORD_PART && number != 0 && read_part_record(data, part)) parts_[number] = part;
  }
  uint32_t archive_start() const { return archive_offset_; }
  void entry(uint32_t data_pos) {
    const sfx::EntryHeader& header = sfx::ctx.header;
    InspectedEntry entry{};
    entry.number = static_cast<uint16_t>(sfx::ctx.entry_number - 1);
    entry.header_pos = data_pos - sfx::ENTRY_HEADER_SIZE;
    entry.header = header;
    // As the extractor does: up to the first zero, at most the 12 characters of a DOS name.
    entry.name.assign(header.name, std::find(header.name, header.name + sfx::ENTRY_NAME_SIZE - 1, '\0'));
    entry.stored_path = sfx::ctx.stored_path;
    entry.path_cut_short = path_cut_short_;
    path_cut_short_ = false;
    if (const auto part = parts_.find(entry.number); part != parts_.end()) entry.part = part->second;
    entry.comments = std::move(entry_comments_);
    entry_comments_.clear();
    entry.source = file_;
    entry.data_pos = data_pos;
    entry.data_size = data_pos < file_->size()
                          ? static_cast<uint32_t>(std::min<uint64_t>(sfx::le32(header.compressed_size), file_->size() - data_pos))
                          : 0;
    inspection_.entries.push_back(std::move(entry));
  }

 private:
  std::shared_ptr<const KitSource> file_;
  uint32_t archive_offset_;
  ArchiveInspection& inspection_;
  std::string comment_;
  std::vector<std::string> entry_comments_;
  bool record_cut_short_ = false;  // the last record read runs past the end of the file
  bool path_cut_short_ = false;    // the entry's path came from that record
  std::map<uint16_t, PartRecord> parts_;  // by entry number
};

}  // namespace

ArchiveInspection inspect_archive(std::shared_ptr<const KitSource> file, uint32_t archive_offset) {
  auto files = std::make_shared<dos::host::MemoryFileSystem>();
  files->add_file(KIT_PATH, std::make_shared<const KitContents>(file));
  dos::host::MachineConfig machine;
  machine.capture_console = true;
  machine.file_system = files;
  machine.own_path = KIT_PATH;
  // The walk ends the process only on a "Continue?" answer, which it never asks here.
  machine.exit_hook = [](uint8_t) { throw std::logic_error("the archive walk ended the process"); };
  dos::host::reset_machine(machine);
  sfx::ctx = {};
  dos::resize_memory(dos::get_psp(), sfx::PROGRAM_BLOCK_PARAGRAPHS);
  if (!sfx::allocate_run_memory()) throw std::logic_error("the emulated machine is too small for the walk");

  ArchiveInspection inspection;
  InspectingObserver observer(std::move(file), archive_offset, inspection);
  sfx::walk_archive(observer, KIT_PATH);
  return inspection;
}

ArchiveInspection inspect_archive(std::span<const uint8_t> file, uint32_t archive_offset) {
  return inspect_archive(std::make_shared<const KitSource>(file), archive_offset);
}

void set_entry_data(InspectedEntry& entry, std::vector<uint8_t> data) {
  entry.data_pos = 0;
  entry.data_size = static_cast<uint32_t>(data.size());
  entry.source = std::make_shared<const KitSource>(std::move(data));
}

const char* damage_kind_name(sfx::WalkDamage kind) {
  switch (kind) {
    case sfx::WalkDamage::ENTRY_HEADER:
      return "entry header";
    case sfx::WalkDamage::RECORD_HEADER:
      return "record header";
    case sfx::WalkDamage::RECORD_CUT_SHORT:
      return "record cut short";
    case sfx::WalkDamage::NO_CLOSING_RECORD:
      break;
  }
  return "no closing record";
}

std::vector<std::string> damage_lines(const DamageReport& damage) {
  if (damage.kind == sfx::WalkDamage::NO_CLOSING_RECORD || !damage.set_problem.empty()) return {};
  std::vector<std::string> lines{sfx::BAD_HEADER_WARNING};
  if (damage.resynchronised) {
    lines.push_back(sfx::SKIPPED_BEFORE_COUNT + std::to_string(damage.skipped) + sfx::SKIPPED_AFTER_COUNT);
  }
  return lines;
}

namespace {

std::string walk_damage_text(const DamageReport& damage) {
  const std::string at = " at offset " + std::to_string(damage.pos);
  switch (damage.kind) {
    case sfx::WalkDamage::ENTRY_HEADER:
    case sfx::WalkDamage::RECORD_HEADER:
      return std::string("bad ") + damage_kind_name(damage.kind) + at +
             (damage.resynchronised ? ", " + std::to_string(damage.skipped) + " bytes skipped"
                                    : ", no valid header after it");
    case sfx::WalkDamage::RECORD_CUT_SHORT:
      return "record" + at + " cut short by the end of the file";
    case sfx::WalkDamage::NO_CLOSING_RECORD:
      break;
  }
  return "no closing record" + at + ": the kit may have been cut short";
}

}  // namespace

std::string damage_text(const DamageReport& damage) {
  return (damage.volume.empty() ? "" : damage.volume + ": ") +
         (damage.set_problem.empty() ? walk_damage_text(damage) : damage.set_problem);
}

namespace {

// What a kit begins with: a raw archive's first header, or a program that
// may carry the self-extractor's fields, DOS's (MZ) or the host's (ELF).
constexpr size_t KIT_START_SIZE = 4;

bool may_begin_a_kit(std::span<const uint8_t> start) {
  static constexpr uint8_t ELF_MAGIC[] = {0x7F, 'E', 'L', 'F'};
  return start[0] == sfx::ENTRY_MARKER || starts_with_mz(start) ||
         std::equal(std::begin(ELF_MAGIC), std::end(ELF_MAGIC), start.begin());
}

// A pipe cannot be read twice or seeked in, so the kit is spilled to a
// temporary file, up to the most that an archive's 32-bit positions reach;
// a stream whose first bytes begin no kit is read no further, however long
// it runs.
RandomAccessFile read_standard_input(std::string& error) {
  std::vector<uint8_t> start;
  StreamRead read = read_stream(stdin, start, KIT_START_SIZE - 1);
  if (read == StreamRead::PAST_LIMIT && !may_begin_a_kit(start)) {
    error = "standard input: not a kit: it begins with no archive header and no program (MZ or ELF); read no further";
    return {};
  }
  // Nothing is left to read of a stream too short to begin a kit.
  RandomAccessFile spilled;
  if (read != StreamRead::FAILED) spilled = RandomAccessFile::spill(stdin, start, MAX_READ_BYTES, read);
  if (read == StreamRead::PAST_LIMIT) {
    error = "standard input: more than the " + std::to_string(MAX_READ_BYTES) + " bytes an archive can hold";
  } else if (read == StreamRead::FAILED) {
    error = std::string("cannot read standard input: ") + errno_text(errno);
  }
  return spilled;
}

}  // namespace

ArchiveFile open_archive(const std::string& path) {
  ArchiveFile archive;
  RandomAccessFile file =
      path == "-" ? read_standard_input(archive.error) : RandomAccessFile::open(host_path(path), archive.error);
  if (!archive.error.empty()) return archive;
  if (file.size() > UINT32_MAX) {
    archive.error = path + ": too large for an archive";
    return archive;
  }
  archive.source = std::make_shared<const KitSource>(std::move(file));
  const ArchiveLocation location = locate_archive(*archive.source);
  if (!location.error.empty()) {
    archive.error = path + ": " + location.error;
    return archive;
  }
  archive.archive_offset = location.offset;
  if (location.fields_pos != NO_FIELDS) {
    archive.defaults = stored_defaults(archive.source->read(location.fields_pos, FIELDS_SIZE), 0);
  }
  archive.scan = inspect_archive(archive.source, location.offset);
  return archive;
}

std::optional<FileIdentity> archive_identity(const std::string& path) {
  return path == "-" ? stream_identity(stdin) : file_identity(host_path(path));
}

std::string archive_name(const InspectedEntry& entry) { return entry.stored_path + entry.name; }

std::string written_name(const InspectedEntry& entry, char separator) {
  if (!unsafe_path_problem(entry.stored_path, entry.name).empty()) return archive_name(entry);
  std::string name;
  for (const std::string& component : dos_path_components(entry.stored_path, entry.name)) {
    if (!name.empty()) name += separator;
    name += component;
  }
  return name;
}

CheckedEntry check_entry(const InspectedEntry& entry) {
  const uint32_t original_size = sfx::le32(entry.header.original_size);
  // Read from the kit as it expands, a buffer at a time.
  uint32_t done = 0;
  const DataReader read = [&entry, &done](uint8_t* to, size_t count) {
    const size_t got = entry.source ? entry.source->read_at(entry.data_pos + uint64_t{done},
                                                            {to, std::min<size_t>(count, entry.data_size - done)})
                                    : 0;
    done += static_cast<uint32_t>(got);
    return got;
  };
  Expansion expansion = expand_entry(entry.header, read, entry.data_size);
  switch (expansion.status) {
    case ExpansionStatus::UNSUPPORTED:
      return {{}, "compression type " + std::to_string(entry.header.method) + " not supported"};
    case ExpansionStatus::TOO_LONG:
      return {{}, "expands to more than the " + std::to_string(original_size) + " bytes its header gives"};
    case ExpansionStatus::EXPANDED:
      break;
  }
  const bool cut_short = entry.data_size < sfx::le32(entry.header.compressed_size);
  if (!expansion.crc_matches) {
    return {std::move(expansion.bytes),
            cut_short ? "CRC mismatch, the data is cut short by the end of the file" : "CRC mismatch", true};
  }
  if (expansion.bytes.size() != original_size) {
    const std::string problem = "expands to " + std::to_string(expansion.bytes.size()) + " bytes, not the " +
                                std::to_string(original_size) + " its header gives";
    return {std::move(expansion.bytes), problem, true};
  }
  // The data is sound, but where it would go is not.
  if (entry.path_cut_short) return {std::move(expansion.bytes), "its stored path is cut short by the end of the file", true};
  return {std::move(expansion.bytes), {}, true};
}

}  // namespace pack
