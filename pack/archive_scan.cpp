#include "pack/archive_scan.h"

#include <algorithm>

namespace pack {
namespace {

constexpr uint16_t MAX_STORED_PATH = 79;

// The archive file read through a position, as a DOS handle would: reads
// past the end give fewer bytes, seeks anywhere are allowed.
class FileCursor {
 public:
  explicit FileCursor(std::span<const uint8_t> file) : file_(file) {}

  uint32_t pos() const { return pos_; }
  void seek(uint32_t pos) { pos_ = pos; }

  // Copies up to `count` bytes to `out`; returns how many there were.
  uint32_t read(uint8_t* out, uint32_t count) {
    const std::span<const uint8_t> piece = peek(count);
    std::copy(piece.begin(), piece.end(), out);
    pos_ += static_cast<uint32_t>(piece.size());
    return static_cast<uint32_t>(piece.size());
  }

  std::span<const uint8_t> peek(uint32_t count) const {
    if (pos_ >= file_.size()) return {};
    return file_.subspan(pos_, std::min<size_t>(count, file_.size() - pos_));
  }

 private:
  std::span<const uint8_t> file_;
  uint32_t pos_ = 0;
};

void clear_header(sfx::EntryHeader& header) {
  auto* bytes = reinterpret_cast<uint8_t*>(&header);
  bytes[0] = 0x00;
  std::fill(bytes + 1, bytes + sizeof header, 0xFF);
}

struct HeaderRead {
  bool available;  // an entry, not the end marker or the end of the file
  uint32_t header_pos;
};

class ArchiveWalker {
 public:
  ArchiveWalker(std::span<const uint8_t> file, ArchiveScan& scan) : entries_(file), records_(file), scan_(scan) {}

  void run(uint32_t archive_offset);

 private:
  HeaderRead read_entry_header(bool quiet);
  void read_record_header();
  bool recover_record_header();
  bool skip_record_data(uint32_t count);
  void store_path(ScannedEntry* entry);
  void apply_entry_records(ScannedEntry* entry);
  std::string read_comment();

  FileCursor entries_;
  FileCursor records_;
  ArchiveScan& scan_;
  sfx::EntryHeader header_{};
  sfx::ExtRecordHeader record_{};
  uint16_t entry_number_ = 0;
  uint32_t resume_pos_ = 0;
};

HeaderRead ArchiveWalker::read_entry_header(bool quiet) {
  const uint32_t start = entries_.pos();
  resume_pos_ = start + 1;
  clear_header(header_);
  entries_.read(reinterpret_cast<uint8_t*>(&header_), sizeof header_);
  if (sfx::header_is_valid(header_)) return {header_.method != sfx::METHOD_END, start};

  Damage damage{false, start, false, 0, scan_.entries.size()};
  const uint32_t scan_start = resume_pos_;
  entries_.seek(resume_pos_);
  for (;;) {
    uint8_t byte = 0;
    if (entries_.read(&byte, 1) == 0) {
      if (!quiet) scan_.damage.push_back(damage);
      return {false, start};
    }
    if (byte != sfx::ENTRY_MARKER) continue;
    resume_pos_ = entries_.pos();
    clear_header(header_);
    header_.marker = sfx::ENTRY_MARKER;
    entries_.read(reinterpret_cast<uint8_t*>(&header_) + 1, sizeof header_ - 1);
    if (sfx::header_is_valid(header_)) break;
    entries_.seek(resume_pos_);
  }
  damage.resynchronised = true;
  damage.skipped = resume_pos_ - scan_start;
  if (!quiet) scan_.damage.push_back(damage);
  return {header_.method != sfx::METHOD_END, resume_pos_ - 1};
}

void ArchiveWalker::read_record_header() {
  for (;;) {
    resume_pos_ = records_.pos() + 1;
    if (records_.read(reinterpret_cast<uint8_t*>(&record_), sizeof record_) < sizeof record_) break;
    if (record_.marker != sfx::RECORD_MARKER && !recover_record_header()) break;
    if (record_.type == sfx::RECORD_END) break;
    if (record_.type == sfx::RECORD_COMMENT || record_.type == sfx::RECORD_PATH) return;
    if (!skip_record_data(sfx::le32(record_.length))) break;
  }
  sfx::put_le16(record_.entry, sfx::NO_RECORD);
}

// Moves over `count` bytes of the record area. A count that would carry the
// position past 4 GB is not skipped (false), and the area ends there, so
// that the walk never goes back and repeats itself.
bool ArchiveWalker::skip_record_data(uint32_t count) {
  const uint32_t here = records_.pos();
  if (here + count < here) return false;
  records_.seek(here + count);
  return true;
}

// Scans for the next record marker with seven bytes after it; false when the
// file ends first.
bool ArchiveWalker::recover_record_header() {
  Damage damage{true, resume_pos_ - 1, false, 0, scan_.entries.size()};
  const uint32_t scan_start = resume_pos_;
  records_.seek(resume_pos_);
  for (;;) {
    uint8_t byte = 0;
    if (records_.read(&byte, 1) == 0) break;
    if (byte != sfx::RECORD_MARKER) continue;
    resume_pos_ = records_.pos();
    if (records_.read(reinterpret_cast<uint8_t*>(&record_) + 1, sizeof record_ - 1) < sizeof record_ - 1) break;
    damage.resynchronised = true;
    damage.skipped = resume_pos_ - scan_start;
    break;
  }
  scan_.damage.push_back(damage);
  return damage.resynchronised;
}

std::string ArchiveWalker::read_comment() {
  std::string shown;
  uint32_t left = sfx::le32(record_.length);
  while (left != 0) {
    const std::span<const uint8_t> piece = records_.peek(std::min(left, COMMENT_PIECE_SIZE));
    if (piece.empty()) break;
    const auto zero = std::find(piece.begin(), piece.end(), 0);
    shown.append(piece.begin(), zero);
    records_.seek(records_.pos() + static_cast<uint32_t>(piece.size()));
    left -= static_cast<uint32_t>(piece.size());
  }
  return shown;
}

// Keeps the first 79 bytes of the path and passes over the rest of a longer
// one; a rest too long to skip leaves the position where it is.
void ArchiveWalker::store_path(ScannedEntry* entry) {
  const uint32_t length = sfx::le32(record_.length);
  const uint32_t wanted = std::min<uint32_t>(length, MAX_STORED_PATH);
  char path[MAX_STORED_PATH];
  const uint32_t got = records_.read(reinterpret_cast<uint8_t*>(path), wanted);
  if (entry) entry->stored_path.assign(path, std::find(path, path + got, '\0'));
  if (length > wanted) skip_record_data(length - wanted);
}

// Entry number NO_RECORD is never applied: the area's end carries it.
void ArchiveWalker::apply_entry_records(ScannedEntry* entry) {
  while (sfx::le16(record_.entry) == entry_number_ && entry_number_ != sfx::NO_RECORD) {
    if (record_.type == sfx::RECORD_COMMENT) {
      std::string comment = read_comment();
      (entry ? entry->comments : scan_.archive_comments).push_back(std::move(comment));
    } else {
      store_path(entry);
    }
    read_record_header();
  }
  ++entry_number_;
}

void ArchiveWalker::run(uint32_t archive_offset) {
  entries_.seek(archive_offset);
  while (read_entry_header(true).available) {
    entries_.seek(resume_pos_ - 1 + sfx::ENTRY_HEADER_SIZE + sfx::le32(header_.compressed_size));
  }
  records_.seek(resume_pos_ + 1);
  entry_number_ = 0;
  read_record_header();
  apply_entry_records(nullptr);

  uint32_t next_pos = archive_offset;
  for (;;) {
    entries_.seek(next_pos);
    const HeaderRead read = read_entry_header(false);
    if (!read.available) return;
    ScannedEntry entry{};
    entry.number = entry_number_;
    entry.header_pos = read.header_pos;
    entry.header = header_;
    // As the extractor does: up to the first zero, at most the 12 characters of a DOS name.
    entry.name.assign(header_.name, std::find(header_.name, header_.name + sfx::ENTRY_NAME_SIZE - 1, '\0'));
    apply_entry_records(&entry);
    const uint32_t compressed_size = sfx::le32(header_.compressed_size);
    entry.data = entries_.peek(compressed_size);
    next_pos = entries_.pos() + compressed_size;
    scan_.entries.push_back(std::move(entry));
  }
}

}  // namespace

ArchiveScan scan_archive(std::span<const uint8_t> file, uint32_t archive_offset) {
  ArchiveScan scan;
  ArchiveWalker(file, scan).run(archive_offset);
  return scan;
}

std::vector<std::string> damage_lines(const Damage& damage) {
  std::vector<std::string> lines{"Warning!  Encountered bad archive header!"};
  if (damage.resynchronised) lines.push_back("Skipped " + std::to_string(damage.skipped) + " bytes.");
  return lines;
}

}  // namespace pack
