/*
 * Lays out a raw archive as a stream of bytes handed to a sink. add_entry sends an entry's header
 * and data at once but collects its records in memory, because they stand after the end marker;
 * finish then sends the marker and the records in one piece. The size functions compute the same
 * layout without writing it, so a change to what add_entry or add_record emits has to be made
 * there too. finish comes once, after the last entry.
 */
#include "pack/kit/archive_writer.h"

#include <iterator>
#include <utility>

#include "sfx/archive_format.h"

namespace pack {

namespace {

template <typename Record>
void append_record(std::vector<uint8_t>& out, const Record& record) {
  // The struct goes out exactly as it lies in memory, so its numbers must already be in
  // little-endian order, which put_le16 and put_le32 see to.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  out.insert(out.end(), bytes, bytes + sizeof record);
}

// The end marker after the entries, and the closing record after the
// records: its marker and type alone, since the area ends there.
constexpr uint8_t END_MARKER[] = {sfx::ENTRY_MARKER, sfx::METHOD_END};
constexpr uint8_t CLOSING_RECORD[] = {sfx::RECORD_MARKER, sfx::RECORD_END};

uint64_t record_bytes(std::string_view data) { return sfx::RECORD_HEADER_SIZE + data.size(); }

}  // namespace

// Mirrors add_entry: an empty stored path or part record costs nothing, but an empty comment still
// costs a record header. Two comments of 10 and 20 bytes add 30 bytes and two headers.
uint64_t entry_bytes(const EntryFields& fields, uint64_t data_size) {
  uint64_t bytes = sfx::ENTRY_HEADER_SIZE + data_size;
  for (const std::string& comment : fields.comments) bytes += record_bytes(comment);
  if (!fields.stored_path.empty()) bytes += record_bytes(fields.stored_path);
  if (!fields.part_record.empty()) bytes += record_bytes(fields.part_record);
  return bytes;
}

uint64_t archive_comment_bytes(std::string_view text) { return record_bytes(text); }

uint64_t volume_record_bytes() { return sfx::RECORD_HEADER_SIZE + 2; }

uint64_t archive_end_bytes() { return sizeof END_MARKER + sizeof CLOSING_RECORD; }

void ArchiveWriter::add_archive_comment(std::string_view text) {
  add_record(archive_records_, sfx::RECORD_COMMENT, 0, text);
}

void ArchiveWriter::add_volume_record(uint8_t number, uint8_t count) {
  const char data[] = {static_cast<char>(number), static_cast<char>(count)};
  add_record(archive_records_, sfx::RECORD_VOLUME, 0, {data, sizeof data});
}

void ArchiveWriter::add_entry(const EntryFields& fields, std::span<const uint8_t> data) {
  sfx::EntryHeader header{};
  header.marker = sfx::ENTRY_MARKER;
  header.method = fields.method;
  // The header starts zeroed and the copy stops one byte short of the field, so the name always
  // ends in a zero byte.
  fields.name.copy(header.name, sfx::ENTRY_NAME_SIZE - 1);
  sfx::put_le32(header.compressed_size, static_cast<uint32_t>(data.size()));
  sfx::put_le16(header.date, fields.stamp.date);
  sfx::put_le16(header.time, fields.stamp.time);
  sfx::put_le16(header.crc, fields.crc);
  sfx::put_le32(header.original_size, fields.original_size);
  // The header is a local variable, so the sink has to use or copy the bytes before it returns.
  sink_({reinterpret_cast<const uint8_t*>(&header), sizeof header});
  sink_(data);

  // Counted before the records are made, so that the first entry's records carry 1; 0 marks those
  // of the archive itself.
  ++entry_count_;
  for (const std::string& comment : fields.comments) add_record(entry_records_, sfx::RECORD_COMMENT, entry_count_, comment);
  if (!fields.stored_path.empty()) add_record(entry_records_, sfx::RECORD_PATH, entry_count_, fields.stored_path);
  if (!fields.part_record.empty()) add_record(entry_records_, sfx::RECORD_PART, entry_count_, fields.part_record);
}

void ArchiveWriter::add_record(std::vector<uint8_t>& area, uint8_t type, uint16_t entry, std::string_view data) {
  sfx::ExtRecordHeader record{};
  record.marker = sfx::RECORD_MARKER;
  record.type = type;
  sfx::put_le16(record.entry, entry);
  // The length covers the data alone, without the record's header.
  sfx::put_le32(record.length, static_cast<uint32_t>(data.size()));
  append_record(area, record);
  area.insert(area.end(), data.begin(), data.end());
}

void ArchiveWriter::finish() {
  std::vector<uint8_t> archive(std::begin(END_MARKER), std::end(END_MARKER));
  archive.insert(archive.end(), archive_records_.begin(), archive_records_.end());
  archive.insert(archive.end(), entry_records_.begin(), entry_records_.end());
  archive.insert(archive.end(), std::begin(CLOSING_RECORD), std::end(CLOSING_RECORD));
  sink_(archive);
}

}  // namespace pack
