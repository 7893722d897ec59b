// Reads and compresses the files of a kit on every core, handing the
// results back in file order, so that the kit is the same as one packed on
// a single core. Files begin only while the memory that the files in work
// need (by packing_memory) and the results not yet taken hold stays within
// what the largest file needs on its own, or PARALLEL_MEMORY_FLOOR when that
// is more, which lets files go on every core at once. Where the address
// space is limited, fewer workers start, so that their threads and the
// files in work fit in three quarters of what is left. A file that runs
// out of memory fails with "not enough memory" in its result: no failure of
// a worker leaves its thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pack/kit/inputs.h"
#include "pack/kit/methods.h"

namespace pack {

constexpr uint64_t PARALLEL_MEMORY_FLOOR = 128u << 20;

// About the most memory that packing a file of `size` bytes takes at once:
// the data, method 10's run-length layer and a stream, each as large as the
// data, the method 11 encoder's tables of one segment, which grow with the
// data up to the segment's size, and the matches it keeps between passes.
uint64_t packing_memory(uint64_t size);

struct PackedFile {
  int64_t modified = 0;  // seconds since 1970
  uint32_t original_size = 0;
  uint16_t crc = 0;
  PackedData packed{};
  std::string error;  // empty when the file was read and packed
};

// One file read (failing when it grew past the format's limit since it was
// looked at), or a member of a zip or tar read from its archive in turn, and
// packed.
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
  // The file packed, any failure in its result.
  PackedFile pack_guarded(size_t index) const;

  const std::vector<InputFile>& files_;
  const MethodRequest method_;
  const codecs::Effort effort_;
  uint64_t memory_limit_ = PARALLEL_MEMORY_FLOOR;

  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;           // the next file to begin
  uint64_t memory_in_use_ = 0;  // what the files in work need and the results not taken hold
  bool stopping_ = false;
  // A place for every file's result from the start, so that a worker never
  // allocates to hand one over.
  std::vector<std::optional<PackedFile>> done_;
  std::vector<std::thread> workers_;
};

}  // namespace pack
