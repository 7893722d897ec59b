// Reads and compresses the files of a kit on every core, handing the
// results back in file order, so that the kit is the same as one packed on
// a single core. The input in work at any time stays within the larger of
// the largest file and PARALLEL_INPUT_FLOOR, which bounds the memory that
// the encoders need to what one largest file needs; the floor lets many
// small files go at once.
#pragma once

#include <stdint.h>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pack/input_files.h"
#include "pack/method_choice.h"

namespace pack {

constexpr uint64_t PARALLEL_INPUT_FLOOR = 1u << 20;

struct PackedFile {
  int64_t modified = 0;  // seconds since 1970
  uint32_t original_size = 0;
  uint16_t crc = 0;
  PackedData packed{};
  std::string error;  // empty when the file was read and packed
};

// One file read (failing when it grew past the format's limit since it was
// looked at) and packed.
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
  uint64_t input_limit_ = PARALLEL_INPUT_FLOOR;

  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;           // the next file to begin
  uint64_t input_in_work_ = 0;  // sizes of the files begun and not taken
  bool stopping_ = false;
  std::map<size_t, PackedFile> done_;
  std::vector<std::thread> workers_;
};

}  // namespace pack
