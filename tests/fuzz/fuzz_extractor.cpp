// Feeds arbitrary archives to the whole extractor, in-process on a file
// system in memory; an input is an options byte and the archive
// (fuzz_input.h). Each input runs once with the largest buffers and once
// with the smallest, so that the data reaches the decoders and the disk in
// other pieces. Whatever the archive holds:
// - every run ends with one of the exit levels 0, 1, 2 and 7;
// - nothing outside the destination is made, changed or removed, also where
//   a file in the working folder is a hard link to one outside it;
// - nothing is written to a device, whether find-first finds it or not;
// - a test (/T) leaves the disk exactly as it was;
// - every file the extractor created and left holds data with its entry's CRC;
// - a run that leaves an entry unwritten ends with an exit level of at least
//   1, unless the user declined an overwrite or to continue after the
//   archive comment, or the method is unknown;
// - the console bytes, the exit level and the files do not depend on the
//   buffer sizes, unless the disk filled up (the error line follows the
//   progress cells drawn by then, which depend on the pieces) or a comment
//   piece held a zero byte (which cuts the piece short).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dos/host/machine.h"
#include "dos/host/memory_file_system.h"
#include "fuzz_input.h"
#include "memory_sfx_run.h"
#include "sfx/archive_format.h"
#include "sfx/context.h"

namespace {

using dos::host::MemoryFileSystem;
using test_support::FuzzInput;
using test_support::SfxOutcome;

// Free paragraphs that give the smallest buffers: 1,024 bytes of input and
// 6,656 of output.
constexpr uint16_t SMALL_BUFFERS_FREE = 878;
constexpr uint16_t PROGRAM_BLOCK = 1024;
constexpr uint16_t STATE_BLOCK = 2514;

// Texts the extractor prints only when an entry was not written for a reason
// other than the user's choice or an unknown method; each must leave an exit
// level of 1 or more.
const char* const FAILURE_TEXTS[] = {"CRC mismatch, file damaged.",
                                     "Could not open ",
                                     "Warning!  Encountered bad archive header!",
                                     "Unsafe name, not extracted: ",
                                     "Path too long, not extracted: ",
                                     "Disk Error",
                                     "Disk full or write error",
                                     "Disk read error",
                                     "Invalid drive",
                                     "Insufficient Memory"};
const char DISK_FULL[] = "Disk full or write error";

[[noreturn]] void fail(const char* what, const char* detail = "") {
  fprintf(stderr, "fuzz_extractor: %s%s\n", what, detail);
  std::abort();
}

// CRC-16/IBM worked bit by bit, apart from the extractor's table.
uint16_t crc16(const std::vector<uint8_t>& data) {
  uint16_t crc = 0;
  for (const uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// The file system in memory, noting for every file the extractor creates the
// CRC its entry header gives, every deletion (but that of a file whose name a
// new one takes at once), and whether a comment was read in a piece that
// holds a zero byte.
class WatchedFiles : public MemoryFileSystem {
 public:
  dos::host::Opened create(const std::string& path, bool read_only, bool only_new) override {
    const dos::host::Opened opened = MemoryFileSystem::create(path, read_only, only_new);
    if (opened.error == 0) promised_crc_[node(path)] = sfx::le16(sfx::ctx.header.crc);
    return opened;
  }

  uint16_t remove(const std::string& path) override {
    const Node* removed = node(path);
    const uint16_t error = MemoryFileSystem::remove(path);
    if (error == 0) {
      promised_crc_.erase(removed);
      ++removals_;
      last_removed_ = path;
    }
    return error;
  }

  // A file replaced: the old one went so that the new one takes its name.
  uint16_t rename(const std::string& from, const std::string& to) override {
    const uint16_t error = MemoryFileSystem::rename(from, to);
    if (error == 0 && to == last_removed_) --removals_;
    last_removed_.clear();
    return error;
  }

  dos::host::Transfer read(int file, uint8_t* buffer, uint16_t count) override {
    const dos::host::Transfer got = MemoryFileSystem::read(file, buffer, count);
    if (is_comment_piece(file, buffer) && std::find(buffer, buffer + got.count, 0) != buffer + got.count) {
      comment_piece_held_zero_ = true;
    }
    return got;
  }

  void check_created_files() const {
    for (const auto& [path, node] : listing()) {
      const auto promised = promised_crc_.find(node);
      if (promised != promised_crc_.end() && crc16(node->data) != promised->second) {
        fail("a file was left whose data fails its CRC");
      }
    }
  }

  int removals() const { return removals_; }
  bool comment_piece_held_zero() const { return comment_piece_held_zero_; }

 private:
  // Comment text is the only data read through the record handle into the
  // input buffer.
  static bool is_comment_piece(int file, const uint8_t* buffer) {
    if (sfx::ctx.input_seg == 0 || buffer != dos::far_pointer(sfx::ctx.input_seg)) return false;
    const dos::host::OpenFile* records = dos::host::machine().handles.find(sfx::ctx.record_handle);
    return records != nullptr && !records->standard && records->file == file;
  }

  std::map<const Node*, uint16_t> promised_crc_;  // the files alive now
  int removals_ = 0;
  std::string last_removed_;
  bool comment_piece_held_zero_ = false;
};

struct Item {
  bool directory;
  bool read_only;
  dos::DosStamp stamp;
  std::vector<uint8_t> data;

  bool operator==(const Item& other) const {
    if (directory || other.directory) return directory == other.directory;
    return read_only == other.read_only && stamp.date == other.stamp.date && stamp.time == other.stamp.time &&
           data == other.data;
  }
};

// Every file and directory by its path in capitals.
std::map<std::string, Item> snapshot(const MemoryFileSystem& files) {
  std::map<std::string, Item> items;
  for (const auto& [path, node] : files.listing()) {
    std::string key = path;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
    items[key] = Item{node->directory, node->read_only, node->stamp, node->data};
  }
  return items;
}

bool is_inside(const std::string& path, const std::string& destination) {
  return path == destination || path.rfind(destination + "\\", 0) == 0;
}

void check_outside_untouched(const std::map<std::string, Item>& before, const std::map<std::string, Item>& after,
                             const std::string& destination) {
  for (const auto& [path, item] : before) {
    if (is_inside(path, destination)) continue;
    const auto now = after.find(path);
    if (now == after.end() || !(now->second == item)) fail("something outside the destination changed or went");
  }
  for (const auto& [path, item] : after) {
    if (!is_inside(path, destination) && before.count(path) == 0) fail("something was made outside the destination");
  }
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Devices that drivers install, the first found by find-first, the other not.
struct Devices {
  const MemoryFileSystem::Node& found;
  const MemoryFileSystem::Node& hidden;
};

// The devices, and hard links in the working folder to files outside it,
// under names the corpus's entries use.
Devices furnish(MemoryFileSystem& files) {
  for (const char* name : {"FIRST.TXT", "SECOND.TXT", "ABC.TXT"}) {
    const std::string outside = std::string("\\KEPT\\") + name;
    // A fixed date, so that runs at different times leave the same disk.
    files.add_file(outside, test_support::bytes_of(std::string("kept ") + name)).stamp = {0x2E41, 0x6000};
    files.add_link(std::string("\\") + test_support::MEMORY_WORK_FOLDER + "\\" + name, outside);
  }
  return {files.install_device("EMMXXXX0"), files.install_device("MSCD001", false)};
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The answer N to the question after the archive comment ends the run with
// exit level 0, whatever went before.
bool declined_to_continue(const std::string& output) {
  return ends_with(output, "Continue? [Y/N]:n\r\n") || ends_with(output, "Continue? [Y/N]:N\r\n");
}

// A failure text counts only where the archive cannot have printed it as a comment.
void check_exit_level_tells_failures(const SfxOutcome& outcome, const std::string& archive, int removals) {
  if (outcome.exit_code != 0 || declined_to_continue(outcome.output)) return;
  if (removals > 0) fail("a file was deleted after a failure, and the exit level is 0");
  for (const char* text : FAILURE_TEXTS) {
    if (contains(outcome.output, text) && !contains(archive, text)) fail("the exit level is 0 after ", text);
  }
}

struct Extraction {
  std::vector<SfxOutcome> outcomes;
  std::map<std::string, Item> files;
  bool comparable;  // neither a full disk nor a comment piece with a zero
};

Extraction extract(const FuzzInput& input, bool small_buffers) {
  auto files = std::make_shared<WatchedFiles>();
  test_support::MemorySfxRun sfx(input.archive, files);
  const Devices devices = furnish(*files);
  files->limit_free_space(test_support::FUZZ_DISK_BYTES);
  if (small_buffers) {
    sfx.config.free_block_target = dos::host::FreeBlockTarget{SMALL_BUFFERS_FREE, PROGRAM_BLOCK, {STATE_BLOCK}};
  }
  const std::string archive_text(input.archive.begin(), input.archive.end());
  Extraction extraction{{}, {}, true};
  for (int pass = 0; pass < input.passes; ++pass) {
    const std::map<std::string, Item> before = snapshot(*files);
    const int removals_before = files->removals();
    const SfxOutcome outcome = sfx.run(input.arguments, test_support::FUZZ_KEYS);
    const int level = outcome.exit_code;
    if (level != 0 && level != 1 && level != 2 && level != 7) fail("an exit level outside 0, 1, 2 and 7");
    extraction.files = snapshot(*files);
    check_outside_untouched(before, extraction.files, input.destination);
    if (input.test_only && extraction.files != before) fail("a test (/T) changed the disk");
    files->check_created_files();
    if (!devices.found.data.empty() || !devices.hidden.data.empty()) fail("something was written to a device");
    check_exit_level_tells_failures(outcome, archive_text, files->removals() - removals_before);
    if (contains(outcome.output, DISK_FULL)) extraction.comparable = false;
    extraction.outcomes.push_back(outcome);
  }
  if (files->comment_piece_held_zero()) extraction.comparable = false;
  return extraction;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const FuzzInput input = test_support::parse_fuzz_input(data, size);
  const Extraction large = extract(input, false);
  const Extraction small = extract(input, true);
  if (!large.comparable || !small.comparable) return 0;
  for (int pass = 0; pass < input.passes; ++pass) {
    if (large.outcomes[pass].output != small.outcomes[pass].output) fail("the console depends on the buffer sizes");
    if (large.outcomes[pass].exit_code != small.outcomes[pass].exit_code) {
      fail("the exit level depends on the buffer sizes");
    }
  }
  if (large.files != small.files) fail("the files depend on the buffer sizes");
  return 0;
}
