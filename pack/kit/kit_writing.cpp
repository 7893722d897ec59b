/*
 * Packs a kit's files on worker threads, writes the archive's bytes, and splits a package over
 * several disks. Workers claim files in list order under one mutex, pack them unlocked and leave
 * the results in a map, where take() waits for them by index; a shared count of memory decides
 * when the next file may begin. The archive writer hands entries to its sink at once but holds the
 * records back, so finish() has to come last. The volume functions keep no state between calls.
 */
#include "pack/kit/kit_writing.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "pack/kit/dos_names.h"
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

}  // namespace

// A file of 1 MiB counts 3 MiB for the data and 18 times 256 KiB for the tables, 7.5 MiB in all;
// under a limit of 32 MiB four such files are in work at once and a fifth waits.
uint64_t packing_memory(uint64_t size) {
  return DATA_COPIES * size + ENCODER_BYTES_PER_SEGMENT_BYTE * std::min(size, ENCODER_SEGMENT);
}

PackedFile pack_file(const InputFile& input, MethodRequest method, codecs::Effort effort) {
  PackedFile file;
  std::vector<uint8_t> data;
  if (input.member) {
    data = input.member->bytes;
    file.modified = input.member->modified;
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
  // Size and CRC are taken first because the move gives the bytes away.
  file.packed = pack_data(std::move(data), method, effort);
  if (!file.packed.error.empty()) file.error = path_text(input.source) + ": " + file.packed.error;
  return file;
}

ParallelPacker::ParallelPacker(const std::vector<InputFile>& files, MethodRequest method, codecs::Effort effort,
                               unsigned jobs)
    : files_(files), method_(method), effort_(effort) {
  for (const InputFile& file : files) memory_limit_ = std::max(memory_limit_, packing_memory(file.size));
  return_freed_memory_at_once();
  if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
  const size_t threads = std::min<size_t>(jobs, files.size());
  // The threads start last, when the members they use are set. They read the files through a
  // reference, so the caller's vector has to outlive the packer.
  for (size_t count = 0; count < threads; ++count) workers_.emplace_back([this] { work(); });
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
  // Needs the mutex held and `next_` below the file count, which the wait in work() tests first.
  // With nothing in use a file begins whatever its need; take() relies on this, since the count is
  // back at 0 once the earlier results are taken and no file is in work.
  return memory_in_use_ == 0 || memory_in_use_ + packing_memory(files_[next_].size) <= memory_limit_;
}

void ParallelPacker::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || next_ == files_.size() || may_begin_next(); });
    if (stopping_ || next_ == files_.size()) return;
    const size_t index = next_++;
    const uint64_t need = packing_memory(files_[index].size);
    memory_in_use_ += need;
    lock.unlock();
    PackedFile result = pack_file(files_[index], method_, effort_);
    lock.lock();
    // Of what the file needed, only its result is left.
    memory_in_use_ = memory_in_use_ + result.packed.bytes.size() - need;
    done_.emplace(index, std::move(result));
    changed_.notify_all();
  }
}

PackedFile ParallelPacker::take(size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done_.count(index) != 0; });
  const auto found = done_.find(index);
  PackedFile result = std::move(found->second);
  // With the result erased, a second take() of the same index would wait for ever.
  done_.erase(found);
  memory_in_use_ -= result.packed.bytes.size();
  // Workers and the taker sleep on the same condition variable, so all are woken: the bytes given
  // up may let the next file begin.
  changed_.notify_all();
  return result;
}

namespace {

template <typename Record>
void append_record(std::vector<uint8_t>& out, const Record& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  out.insert(out.end(), bytes, bytes + sizeof record);
}

}  // namespace

void ArchiveWriter::add_archive_comment(std::string_view text) {
  add_record(archive_records_, sfx::RECORD_COMMENT, 0, text);
}

void ArchiveWriter::add_entry(const EntryFields& fields, std::span<const uint8_t> data) {
  sfx::EntryHeader header{};
  header.marker = sfx::ENTRY_MARKER;
  header.method = fields.method;
  // The header starts zeroed and its last name byte is never copied over, so the name ends in a
  // zero even when it is cut.
  fields.name.copy(header.name, sfx::ENTRY_NAME_SIZE - 1);
  sfx::put_le32(header.compressed_size, static_cast<uint32_t>(data.size()));
  sfx::put_le16(header.date, fields.stamp.date);
  sfx::put_le16(header.time, fields.stamp.time);
  sfx::put_le16(header.crc, fields.crc);
  sfx::put_le32(header.original_size, fields.original_size);
  sink_({reinterpret_cast<const uint8_t*>(&header), sizeof header});
  sink_(data);

  // Counted before the records are made, so the first entry is 1 and 0 stays free for the
  // archive's own comment.
  ++entry_count_;
  for (const std::string& comment : fields.comments) add_record(entry_records_, sfx::RECORD_COMMENT, entry_count_, comment);
  if (!fields.stored_path.empty()) add_record(entry_records_, sfx::RECORD_PATH, entry_count_, fields.stored_path);
}

void ArchiveWriter::add_record(std::vector<uint8_t>& area, uint8_t type, uint16_t entry, std::string_view data) {
  sfx::ExtRecordHeader record{};
  record.marker = sfx::RECORD_MARKER;
  record.type = type;
  sfx::put_le16(record.entry, entry);
  sfx::put_le32(record.length, static_cast<uint32_t>(data.size()));
  append_record(area, record);
  area.insert(area.end(), data.begin(), data.end());
}

void ArchiveWriter::finish() {
  std::vector<uint8_t> archive;
  archive.push_back(sfx::ENTRY_MARKER);
  archive.push_back(sfx::METHOD_END);
  archive.insert(archive.end(), archive_records_.begin(), archive_records_.end());
  archive.insert(archive.end(), entry_records_.begin(), entry_records_.end());
  // The closing record needs only its marker and type: the area ends there.
  archive.push_back(sfx::RECORD_MARKER);
  archive.push_back(sfx::RECORD_END);
  sink_(archive);
}

VolumePlan plan_volumes(const std::vector<uint64_t>& costs, uint64_t first_room, uint64_t room) {
  VolumePlan plan;
  std::vector<size_t> order(costs.size());
  std::iota(order.begin(), order.end(), 0);
  // Costs 300, 700, 500 and 400 with rooms of 900 and then 1,000 are placed as 700, 500, 400, 300:
  // entry 1 goes on the first volume, 2 and 3 share the second, and 0 opens a third. Equal costs
  // keep their index order.
  std::stable_sort(order.begin(), order.end(), [&costs](size_t a, size_t b) { return costs[a] > costs[b]; });
  std::vector<uint64_t> left;
  for (const size_t entry : order) {
    // The largest cost comes first, so this can only fire on the first turn. It also makes sure
    // that the search below ends.
    if (costs[entry] > room) {
      plan.volumes.clear();
      plan.too_large = entry;
      return plan;
    }
    // A new volume always has room, but the first, which also carries the
    // comment, may not.
    size_t volume = 0;
    // With a first room of 900, an entry of 950 opens volume 0, does not fit, and goes on to
    // volume 1; volume 0 stays in the plan even if nothing ever fits it.
    for (;; ++volume) {
      if (volume == left.size()) {
        left.push_back(volume == 0 ? first_room : room);
        plan.volumes.emplace_back();
      }
      if (left[volume] >= costs[entry]) break;
    }
    left[volume] -= costs[entry];
    plan.volumes[volume].push_back(entry);
  }
  for (std::vector<size_t>& volume : plan.volumes) std::sort(volume.begin(), volume.end());
  return plan;
}

// `count` has to be at least 1, as the last name is read back below.
VolumeNames volume_names(const std::filesystem::path& out, size_t count) {
  VolumeNames names;
  const std::string stem = path_text(out.stem());
  const std::string extension = path_text(out.extension());
  for (size_t number = 1; number <= count; ++number) {
    names.volumes.push_back(out.parent_path() / host_path(stem + std::to_string(number) + extension));
  }
  const bool lower = std::any_of(extension.begin(), extension.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  names.batch = out.parent_path() / host_path(stem + (lower ? ".bat" : ".BAT"));
  // The last number has the most digits, so no other volume's name is longer.
  const std::string last = dos_upper(path_text(names.volumes.back().filename()));
  if (const std::string why = dos_name_problem(last); !why.empty()) {
    names.problem = "the last of " + std::to_string(count) + " volumes would be " + last + ", not a DOS name (" + why +
                    "): give OUT a shorter name";
  }
  return names;
}

// DOS takes %01 as %0 followed by a 1, so started as A:SETUP the batch looks for A:SETUP1.EXE.
// After a good run control falls through to the next disk's label, and from the last disk to the
// closing message.
std::string volume_batch(const std::string& stem, size_t count) {
  const std::string total = std::to_string(count);
  std::string text =
      "@ECHO OFF\r\n"
      "REM Installs the package from its " + total + " disks, each a kit of its own:\r\n"
      "REM run " + stem + " (or A:" + stem + ") with disk 1 in the drive; a folder or\r\n"
      "REM switches given to it go to every disk.\r\n"
      "IF EXIST %01.EXE GOTO RUN1\r\n"
      "ECHO %01.EXE is not there: type the drive of disk 1 and " + stem + ", as in A:" + stem + "\r\n"
      "GOTO END\r\n";
  for (size_t number = 1; number <= count; ++number) {
    const std::string n = std::to_string(number);
    if (number > 1) {
      // Going back to the label after the pause tests again, so a wrong disk brings the same
      // question.
      text += ":DISK" + n + "\r\n"
              "IF EXIST %0" + n + ".EXE GOTO RUN" + n + "\r\n"
              "ECHO Insert disk " + n + " of " + total + " (Ctrl-C stops the installation).\r\n"
              "PAUSE\r\n"
              "GOTO DISK" + n + "\r\n";
    }
    text += ":RUN" + n + "\r\n"
            "%0" + n + " %1 %2 %3 %4 %5 %6\r\n"
            "IF ERRORLEVEL 1 GOTO FAILED\r\n";
  }
  text += "ECHO All " + total + " disks are installed.\r\n"
          "GOTO END\r\n"
          ":FAILED\r\n"
          "ECHO The installation stopped: the disk above ended with an error.\r\n"
          ":END\r\n";
  return text;
}

uint64_t batch_room(const std::string& batch) {
  constexpr uint64_t CLUSTER = 1024;
  // Rounds up to whole clusters: 1,024 bytes take 1,024, and 1,025 take 2,048.
  return (batch.size() + CLUSTER - 1) / CLUSTER * CLUSTER;
}

}  // namespace pack
