#include "pack/kit/archive_writer.h"

#include <utility>

#include "sfx/archive_format.h"

namespace pack {

namespace {

template <typename Record>
void append_record(std::vector<uint8_t>& out, const Record& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  out.insert(out.end(), bytes, bytes + sizeof record);
}

}  // namespace

void ArchiveWriter::add_archive_comment(std::string_view text) {
  add_record(archive_records_, sfx::RECORD_COMMENT, 0, text);
}

void ArchiveWriter::add_entry(const EntryFields& fields, std::span<const uint8_t> data) {
  sfx::EntryHeader header{};
  header.marker = sfx::ENTRY_MARKER;
  header.method = fields.method;
  fields.name.copy(header.name, sfx::ENTRY_NAME_SIZE - 1);
  sfx::put_le32(header.compressed_size, static_cast<uint32_t>(data.size()));
  sfx::put_le16(header.date, fields.stamp.date);
  sfx::put_le16(header.time, fields.stamp.time);
  sfx::put_le16(header.crc, fields.crc);
  sfx::put_le32(header.original_size, fields.original_size);
  sink_({reinterpret_cast<const uint8_t*>(&header), sizeof header});
  sink_(data);

  ++entry_count_;
  for (const std::string& comment : fields.comments) add_record(entry_records_, sfx::RECORD_COMMENT, entry_count_, comment);
  if (!fields.stored_path.empty()) add_record(entry_records_, sfx::RECORD_PATH, entry_count_, fields.stored_path);
}

void ArchiveWriter::add_record(std::vector<uint8_t>& area, uint8_t type, uint16_t entry, std::string_view data) {
  sfx::ExtRecordHeader record{};
  record.marker = sfx::RECORD_MARKER;
  record.type = type;
  sfx::put_le16(record.entry, entry);
  sfx::put_le32(record.length, static_cast<uint32_t>(data.size()));
  append_record(area, record);
  area.insert(area.end(), data.begin(), data.end());
}

void ArchiveWriter::finish() {
  std::vector<uint8_t> archive;
  archive.push_back(sfx::ENTRY_MARKER);
  archive.push_back(sfx::METHOD_END);
  archive.insert(archive.end(), archive_records_.begin(), archive_records_.end());
  archive.insert(archive.end(), entry_records_.begin(), entry_records_.end());
  // The closing record needs only its marker and type: the area ends there.
  archive.push_back(sfx::RECORD_MARKER);
  archive.push_back(sfx::RECORD_END);
  sink_(archive);
}

}  // namespace pack
