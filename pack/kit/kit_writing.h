// Writing a kit: its files packed on every core, the archive's bytes, and a
// package split over floppy disks.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pack/kit/dates.h"
#include "pack/kit/inputs.h"
#include "pack/kit/methods.h"

namespace pack {

// Reads and compresses the files of a kit on every core, handing the
// results back in file order, so that the kit is the same as one packed on
// a single core. Files begin only while the memory that the files in work
// need (by packing_memory) and the results not yet taken hold stays within
// what the largest file needs on its own, or PARALLEL_MEMORY_FLOOR when that
// is more, which lets small files go on every core at once.

constexpr uint64_t PARALLEL_MEMORY_FLOOR = 32u << 20;

// About the most memory that packing a file of `size` bytes takes at once:
// the data, method 10's run-length layer and a stream, each as large as the
// data, and the method 11 encoder's tables of one segment, which grow with
// the data up to the segment's size.
uint64_t packing_memory(uint64_t size);

struct PackedFile {
  int64_t modified = 0;  // seconds since 1970
  uint32_t original_size = 0;
  uint16_t crc = 0;
  PackedData packed{};
  std::string error;  // empty when the file was read and packed
};

// One file read (failing when it grew past the format's limit since it was
// looked at), or a member of a zip or tar taken as it was read, and packed.
PackedFile pack_file(const InputFile& input, MethodRequest method, codecs::Effort effort);

class ParallelPacker {
 public:
  // `jobs` files at most are packed at once; 0 means one per core.
  ParallelPacker(const std::vector<InputFile>& files, MethodRequest method, codecs::Effort effort, unsigned jobs);
  ParallelPacker(const ParallelPacker&) = delete;
  ParallelPacker& operator=(const ParallelPacker&) = delete;
  // Waits for the files in work; those not begun are not packed.
  ~ParallelPacker();

  // File `index`'s result, waiting for it. Each index is taken once, in
  // ascending order.
  PackedFile take(size_t index);

 private:
  void work();
  bool may_begin_next() const;

  const std::vector<InputFile>& files_;
  const MethodRequest method_;
  const codecs::Effort effort_;
  uint64_t memory_limit_ = PARALLEL_MEMORY_FLOOR;

  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;           // the next file to begin
  uint64_t memory_in_use_ = 0;  // what the files in work need and the results not taken hold
  bool stopping_ = false;
  std::map<size_t, PackedFile> done_;
  std::vector<std::thread> workers_;
};

// Writes a raw archive: entry headers with their data, the end marker, and
// the extended records that carry comments and stored paths. Entries go out
// as they are added, so that only the records are held in memory.

struct EntryFields {
  uint8_t method;
  std::string name;         // DOS name, at most 12 characters
  std::string stored_path;  // "" or ending in a backslash, at most 79 bytes
  DosStamp stamp;
  uint16_t crc;  // of the original data
  uint32_t original_size;
  std::vector<std::string> comments;  // shown before the entry is extracted
};

// Takes the archive's bytes in order.
using ByteSink = std::function<void(std::span<const uint8_t>)>;

class ArchiveWriter {
 public:
  explicit ArchiveWriter(ByteSink sink) : sink_(std::move(sink)) {}

  // Shown before the first entry, followed by the "Continue?" question.
  void add_archive_comment(std::string_view text);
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

// A package split over floppy disks: which entries go on which disk, the
// names of the volumes, and the batch file that runs them in turn.

constexpr size_t NO_ENTRY = SIZE_MAX;

struct VolumePlan {
  std::vector<std::vector<size_t>> volumes;  // entry indices, in ascending order, per volume
  size_t too_large = NO_ENTRY;               // the first entry no volume can hold, if any
};

// First-fit decreasing: the largest entries first, each into the first
// volume with room. `costs` are the bytes each entry adds to a kit;
// `first_room` is what the first volume holds for entries (it also carries
// the archive comment; at most `room`), `room` what each other volume
// holds. The plan has no volumes when an entry is larger than `room`.
VolumePlan plan_volumes(const std::vector<uint64_t>& costs, uint64_t first_room, uint64_t room);

// The volumes of OUT: its stem followed by 1, 2, ... and its extension
// (SETUP.EXE gives SETUP1.EXE, SETUP2.EXE); beside them, the batch file of
// the stem (SETUP.BAT). `problem` tells when the names are no DOS names.
struct VolumeNames {
  std::vector<std::filesystem::path> volumes;
  std::filesystem::path batch;
  std::string problem;
};
VolumeNames volume_names(const std::filesystem::path& out, size_t count);

// The batch file, in CR LF lines, that runs `count` volumes of `stem` in turn
// from the drive and folder it is started from (its name as typed, %0, with
// the volume's number appended), waits for each next disk, hands its own
// words (a destination, switches) to every volume and stops when one ends
// with an exit level of 1 or more.
std::string volume_batch(const std::string& stem, size_t count);

// The bytes of the batch file on a disk, as a cluster of up to 1,024 bytes
// takes them: every volume leaves this much room for its copy.
uint64_t batch_room(const std::string& batch);

}  // namespace pack
