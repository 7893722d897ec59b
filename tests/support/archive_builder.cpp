#include "archive_builder.h"

#include "sfx/archive_format.h"
#include "sfx/crc16.h"

namespace test_support {

uint16_t crc_of(const Bytes& data) { return sfx::crc16_of(data.data(), data.size()); }

ArchiveBuilder& ArchiveBuilder::stored(const std::string& name, const Bytes& data) {
  return encoded(name, sfx::METHOD_STORED, data, data);
}

ArchiveBuilder& ArchiveBuilder::encoded(const std::string& name, uint8_t method, const Bytes& data,
                                        const Bytes& original) {
  EntryFields fields;
  fields.name = name;
  fields.method = method;
  fields.data = data;
  fields.compressed_size = static_cast<uint32_t>(data.size());
  fields.crc = crc_of(original);
  fields.original_size = static_cast<uint32_t>(original.size());
  return entry(fields);
}

ArchiveBuilder& ArchiveBuilder::entry(const EntryFields& fields) {
  uint8_t header[sfx::ENTRY_HEADER_SIZE] = {};
  header[0] = sfx::ENTRY_MARKER;
  header[1] = fields.method;
  for (size_t i = 0; i < fields.name.size() && i < sfx::ENTRY_NAME_SIZE; ++i) header[2 + i] = fields.name[i];
  sfx::put_le32(header + 15, fields.compressed_size);
  sfx::put_le16(header + 19, fields.date);
  sfx::put_le16(header + 21, fields.time);
  sfx::put_le16(header + 23, fields.crc);
  sfx::put_le32(header + 25, fields.original_size);
  bytes_.insert(bytes_.end(), header, header + sizeof header);
  return raw(fields.data);
}

ArchiveBuilder& ArchiveBuilder::raw(const Bytes& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

ArchiveBuilder& ArchiveBuilder::end_marker() { return raw({sfx::ENTRY_MARKER, sfx::METHOD_END}); }

ArchiveBuilder& ArchiveBuilder::record(uint8_t type, uint16_t entry, const Bytes& data) {
  uint8_t header[sfx::RECORD_HEADER_SIZE] = {sfx::RECORD_MARKER, type};
  sfx::put_le16(header + 2, entry);
  sfx::put_le32(header + 4, static_cast<uint32_t>(data.size()));
  bytes_.insert(bytes_.end(), header, header + sizeof header);
  return raw(data);
}

ArchiveBuilder& ArchiveBuilder::comment(uint16_t entry, const std::string& text) {
  return record(sfx::RECORD_COMMENT, entry, bytes_of(text));
}

ArchiveBuilder& ArchiveBuilder::path(uint16_t entry, const std::string& text) {
  return record(sfx::RECORD_PATH, entry, bytes_of(text));
}

ArchiveBuilder& ArchiveBuilder::records_end() { return raw({sfx::RECORD_MARKER, sfx::RECORD_END}); }

}  // namespace test_support
