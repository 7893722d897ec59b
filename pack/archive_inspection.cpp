#include "pack/archive_inspection.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "dos/host/host_dos.h"
#include "dos/host/memory_file_system.h"
#include "dos/services.h"
#include "sfx/archive_walk.h"
#include "sfx/context.h"
#include "sfx/start_up.h"

namespace pack {
namespace {

// The kit's name on the file system in memory.
constexpr char KIT_PATH[] = "\\KIT.EXE";

// Collects what the walk meets. Comments of entry 0 arrive before any entry;
// those of an entry, like its path, between its header and its entry call.
class InspectingObserver {
 public:
  InspectingObserver(std::span<const uint8_t> file, uint32_t archive_offset, ArchiveInspection& inspection)
      : file_(file), archive_offset_(archive_offset), inspection_(inspection) {}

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
    entry.comments = std::move(entry_comments_);
    entry_comments_.clear();
    if (data_pos < file_.size()) {
      entry.data = file_.subspan(data_pos, std::min<size_t>(sfx::le32(header.compressed_size), file_.size() - data_pos));
    }
    inspection_.entries.push_back(std::move(entry));
  }

 private:
  std::span<const uint8_t> file_;
  uint32_t archive_offset_;
  ArchiveInspection& inspection_;
  std::string comment_;
  std::vector<std::string> entry_comments_;
  bool record_cut_short_ = false;  // the last record read runs past the end of the file
  bool path_cut_short_ = false;    // the entry's path came from that record
};

// Walks the archive in `stored`, which the file system in memory holds for
// the walk and gives back; `view` is what the entries' data are pieces of.
ArchiveInspection inspect_held(std::vector<uint8_t>& stored, std::span<const uint8_t> view, uint32_t archive_offset) {
  auto files = std::make_shared<dos::host::MemoryFileSystem>();
  dos::host::MemoryFileSystem::Node& kit = files->add_file(KIT_PATH, std::move(stored));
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
  InspectingObserver observer(view, archive_offset, inspection);
  sfx::walk_archive(observer, KIT_PATH);
  stored = std::move(kit.data);
  return inspection;
}

}  // namespace

ArchiveInspection inspect_archive(std::span<const uint8_t> file, uint32_t archive_offset) {
  std::vector<uint8_t> copy(file.begin(), file.end());
  return inspect_held(copy, file, archive_offset);
}

ArchiveInspection inspect_archive(std::vector<uint8_t>& file, uint32_t archive_offset) {
  // A vector that is moved keeps its buffer, so the view stays valid.
  const std::span<const uint8_t> view(file);
  return inspect_held(file, view, archive_offset);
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
  if (damage.kind == sfx::WalkDamage::NO_CLOSING_RECORD) return {};
  std::vector<std::string> lines{"Warning!  Encountered bad archive header!"};
  if (damage.resynchronised) lines.push_back("Skipped " + std::to_string(damage.skipped) + " bytes.");
  return lines;
}

std::string damage_text(const DamageReport& damage) {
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

}  // namespace pack
