// One kit being written: the program, then the archive, under a temporary
// name that becomes the kit's only when committed.
#pragma once

#include <stdint.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "pack/kit/archive_writer.h"
#include "pack/platform/file_io.h"

namespace pack {

// The bytes of a kit of `program`, the archive comment (none when null)
// and `entries`, as KitOutput writes it.
uint64_t kit_bytes(std::span<const uint8_t> program, const std::string* archive_comment,
                   std::span<const KitEntry> entries);

class KitOutput {
 public:
  KitOutput(const std::filesystem::path& path, bool executable, const std::vector<uint8_t>& program,
            const std::string* archive_comment);
  KitOutput(const KitOutput&) = delete;
  KitOutput& operator=(const KitOutput&) = delete;

  const std::string& error() const { return file_.error(); }
  void add(const KitEntry& entry) { writer_.add_entry(entry.fields, entry.data); }
  void add_volume_record(size_t number, size_t count) {
    writer_.add_volume_record(static_cast<uint8_t>(number), static_cast<uint8_t>(count));
  }
  // The rest of the archive after the entries, which size() then counts.
  void finish() { writer_.finish(); }
  std::string commit() { return file_.commit(); }
  uint64_t size() const { return size_; }

 private:
  NewFile file_;
  uint64_t size_ = 0;
  ArchiveWriter writer_;
};

}  // namespace pack
