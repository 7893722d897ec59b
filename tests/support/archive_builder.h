// Builds raw archives byte by byte for the tests: entries, damage, the end
// marker and extended records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_files.h"

namespace test_support {

// Date 1994-03-09 and time 08:15:20, as in the format's worked example.
constexpr uint16_t SAMPLE_DATE = 0x1C69;
constexpr uint16_t SAMPLE_TIME = 0x41EA;

struct EntryFields {
  std::string name;
  uint8_t method = 2;
  Bytes data;                // the bytes that follow the header
  uint32_t compressed_size;  // normally data.size()
  uint16_t date = SAMPLE_DATE;
  uint16_t time = SAMPLE_TIME;
  uint16_t crc;
  uint32_t original_size;
};

class ArchiveBuilder {
 public:
  // A stored entry with its CRC and sizes worked out.
  ArchiveBuilder& stored(const std::string& name, const Bytes& data);
  // An entry of any method whose data (already encoded) expands to `original`.
  ArchiveBuilder& encoded(const std::string& name, uint8_t method, const Bytes& data, const Bytes& original);
  ArchiveBuilder& entry(const EntryFields& fields);
  ArchiveBuilder& raw(const Bytes& bytes);
  ArchiveBuilder& end_marker();
  ArchiveBuilder& record(uint8_t type, uint16_t entry, const Bytes& data);
  ArchiveBuilder& comment(uint16_t entry, const std::string& text);
  ArchiveBuilder& path(uint16_t entry, const std::string& text);
  ArchiveBuilder& records_end();

  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

uint16_t crc_of(const Bytes& data);

}  // namespace test_support
