// Writes a raw archive: entry headers with their data, the end marker, and
// the extended records that carry comments and stored paths. Entries go out
// as they are added, so that only the records are held in memory.
#pragma once

#include <stdint.h>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pack/kit/dates.h"

namespace pack {

struct EntryFields {
  uint8_t method;
  std::string name;         // DOS name, at most 12 characters
  std::string stored_path;  // "" or ending in a backslash, at most 79 bytes
  DosStamp stamp;
  uint16_t crc;  // of the original data
  uint32_t original_size;
  std::vector<std::string> comments;  // shown before the entry is extracted
  std::string part_record = {};       // the data of its RECORD_PART, empty for a whole file
};

// An entry as the archive holds it.
struct KitEntry {
  EntryFields fields;
  std::vector<uint8_t> data;
};

// Takes the archive's bytes in order.
using ByteSink = std::function<void(std::span<const uint8_t>)>;

// What the writer adds to an archive, known before it is written: the bytes
// of an entry (its header, its data and its records), of the archive
// comment's record, and the end every archive has beside its entries and
// records (the end marker and the closing record).
uint64_t entry_bytes(const EntryFields& fields, uint64_t data_size);
uint64_t archive_comment_bytes(std::string_view text);
uint64_t volume_record_bytes();
uint64_t archive_end_bytes();

class ArchiveWriter {
 public:
  explicit ArchiveWriter(ByteSink sink) : sink_(std::move(sink)) {}

  // Shown before the first entry, followed by the "Continue?" question.
  void add_archive_comment(std::string_view text);
  // The volume's place in its set: volume `number` of `count`.
  void add_volume_record(uint8_t number, uint8_t count);
  // Entries are numbered from 1 in the order they are added.
  void add_entry(const EntryFields& fields, std::span<const uint8_t> data);
  // The rest of the archive after the entries: the end marker, the records
  // in ascending entry order and the closing record.
  void finish();

 private:
  static void add_record(std::vector<uint8_t>& area, uint8_t type, uint16_t entry, std::string_view data);

  ByteSink sink_;
  std::vector<uint8_t> archive_records_;  // entry 0's, kept first whenever added
  std::vector<uint8_t> entry_records_;
  uint16_t entry_count_ = 0;
};

}  // namespace pack
