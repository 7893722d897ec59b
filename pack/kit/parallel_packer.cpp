/*
 * Packs files on worker threads within a memory limit and hands the results back by index. Workers
 * claim files in order under the mutex, pack them unlocked and put each result in its own slot of
 * `done_`, where take() waits for it. Where the address space is limited, the constructor lowers
 * the memory limit and the thread count to fit. Failures travel as the result's error text, and
 * without any worker take() does the packing itself.
 */
#include "pack/kit/parallel_packer.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>
#include <utility>

#include "codecs/encoders/encoders.h"
#include "pack/platform/file_io.h"
#include "pack/platform/host_system.h"
#include "sfx/archive_format.h"
#include "sfx/crc16.h"

namespace pack {

namespace {

// The method 11 encoder's segment and what its tables take per byte of it.
constexpr uint64_t ENCODER_SEGMENT = 256 * 1024;
constexpr uint64_t ENCODER_BYTES_PER_SEGMENT_BYTE = 18;
constexpr uint64_t DATA_COPIES = 3;
// What the matches that the encoder keeps between its passes take per byte.
constexpr uint64_t KEPT_MATCH_BYTES_PER_BYTE = 8;

}  // namespace

// For 1 MiB this gives 3 MiB for the data and 4.5 MiB for the tables, plus 8 MiB for kept matches
// or their fixed cap, whichever is less.
uint64_t packing_memory(uint64_t size) {
  return DATA_COPIES * size + ENCODER_BYTES_PER_SEGMENT_BYTE * std::min(size, ENCODER_SEGMENT) +
         std::min<uint64_t>(KEPT_MATCH_BYTES_PER_BYTE * size, codecs::HUFF_WINDOW_KEPT_MATCHES);
}

PackedFile pack_file(const InputFile& input, MethodRequest method, codecs::Effort effort) {
  PackedFile file;
  std::vector<uint8_t> data;
  if (input.archive) {
    data = input.archive->read(input.member, file.error);
    if (!file.error.empty()) return file;
    file.modified = input.archive->member(input.member).modified;
  } else {
    data = read_whole_file(input.source, file.error, sfx::MAX_ORIGINAL_SIZE);
    if (!file.error.empty()) return file;
    if (!file_modified_seconds(input.source, file.modified)) {
      file.error = "cannot read the date of " + path_text(input.source);
      return file;
    }
  }
  file.original_size = static_cast<uint32_t>(data.size());
  file.crc = sfx::crc16_of(data.data(), data.size());
  file.packed = pack_data(std::move(data), method, effort);
  if (!file.packed.error.empty()) file.error = path_text(input.source) + ": " + file.packed.error;
  return file;
}

ParallelPacker::ParallelPacker(const std::vector<InputFile>& files, MethodRequest method, codecs::Effort effort,
                               unsigned jobs)
    : files_(files), method_(method), effort_(effort), done_(files.size()) {
  for (const InputFile& file : files) memory_limit_ = std::max(memory_limit_, packing_memory(file.size));
  return_freed_memory_at_once();
  if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
  size_t threads = std::min<size_t>(jobs, files.size());
  if (const uint64_t left = address_space_left(); left != NO_ADDRESS_SPACE_LIMIT) {
    const uint64_t budget = left / 4 * 3;
    // A file may now need more than the limit; it then begins only when nothing else is in use.
    // The limit is never above the budget, so the subtraction below cannot wrap, and when the two
    // are equal one thread is still started.
    memory_limit_ = std::min(memory_limit_, budget);
    threads = std::min<uint64_t>(threads, std::max<uint64_t>(1, (budget - memory_limit_) / worker_thread_reserve()));
  }
  // A thread the system cannot start leaves the work to those it did; with
  // none, take() packs each file itself.
  try {
    for (size_t count = 0; count < threads; ++count) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
  }
}

ParallelPacker::~ParallelPacker() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

// Files begin in order, so the one the writer waits for is always in work
// or done, whatever the limit holds back.
bool ParallelPacker::may_begin_next() const {
  return memory_in_use_ == 0 || memory_in_use_ + packing_memory(files_[next_].size) <= memory_limit_;
}

// An exception that left a thread's function would end the whole program, and a file without a
// result would keep take() waiting, so failures become a result with an error and no bytes.
// bad_alloc is caught first because it is itself a std::exception.
PackedFile ParallelPacker::pack_guarded(size_t index) const {
  const std::string source = path_text(files_[index].source);
  try {
    return pack_file(files_[index], method_, effort_);
  } catch (const std::bad_alloc&) {
    PackedFile failed;
    failed.error = "not enough memory to pack " + source;
    return failed;
  } catch (const std::exception& error) {
    PackedFile failed;
    failed.error = source + ": " + error.what();
    return failed;
  }
}

void ParallelPacker::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || next_ == files_.size() || may_begin_next(); });
    if (stopping_ || next_ == files_.size()) return;
    // Claimed and counted under the same lock, so no two workers get one file or spend the same
    // memory.
    const size_t index = next_++;
    const uint64_t need = packing_memory(files_[index].size);
    memory_in_use_ += need;
    lock.unlock();
    PackedFile result = pack_guarded(index);
    lock.lock();
    // Of what the file needed, only its result is left.
    memory_in_use_ = memory_in_use_ + result.packed.bytes.size() - need;
    done_[index] = std::move(result);
    changed_.notify_all();
  }
}

PackedFile ParallelPacker::take(size_t index) {
  // Read without the lock, as `workers_` changes only in the constructor.
  if (workers_.empty()) return pack_guarded(index);
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done_[index].has_value(); });
  PackedFile result = std::move(*done_[index]);
  // The slot is empty again, so each index can be taken only once; a second call would wait for
  // ever.
  done_[index].reset();
  memory_in_use_ -= result.packed.bytes.size();
  changed_.notify_all();
  return result;
}

}  // namespace pack
