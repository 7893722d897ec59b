/*
 * Computes a kit's size in advance and starts the writing of one, counting bytes as they go to the
 * file.
 */
#include "pack/kit/kit_output.h"

namespace pack {

uint64_t kit_bytes(std::span<const uint8_t> program, const std::string* archive_comment,
                   std::span<const KitEntry> entries) {
  uint64_t bytes = program.size() + archive_end_bytes();
  if (archive_comment != nullptr) bytes += archive_comment_bytes(*archive_comment);
  for (const KitEntry& entry : entries) bytes += entry_bytes(entry.fields, entry.data.size());
  return bytes;
}

KitOutput::KitOutput(const std::filesystem::path& path, bool executable, const std::vector<uint8_t>& program,
                     const std::string* archive_comment)
    : file_(path, executable), writer_([this](std::span<const uint8_t> bytes) {
        file_.write(bytes);
        size_ += bytes.size();
      }) {
  // When the file could not be opened nothing is written, and the caller learns of it through
  // error().
  if (!file_.error().empty()) return;
  file_.write(program);
  // Counted by hand, since the program does not pass through writer_.
  size_ += program.size();
  if (archive_comment != nullptr) writer_.add_archive_comment(*archive_comment);
}

}  // namespace pack
