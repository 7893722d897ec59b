// File handle services: create, open, close, read, write, seek, device
// information and the date and time of an open file.
#include <algorithm>

#include "dos/host/character_io.h"
#include "dos/host/dos_path.h"
#include "dos/host/host_file_system.h"
#include "dos/host/machine.h"

namespace dos {

namespace {

using host::FileSystem;
using host::machine;
using host::OpenFile;

constexpr uint8_t ACCESS_MODE_BITS = 0x07;  // the sharing bits above are not emulated

Result failure(uint16_t error) { return {true, error}; }
Result success(uint16_t value) { return {false, value}; }

// The standard streams are the process's own, whatever back end holds the files.
FileSystem& back_end_of(const OpenFile& file) {
  return file.standard ? host::standard_streams() : *machine().file_system;
}

// Directories and, for writing, read-only files cannot be opened.
uint16_t open_refusal(const std::string& path, bool for_writing) {
  const host::Lookup found = machine().file_system->find(path);
  if (found.error != 0) return 0;
  if (found.info.directory) return ERROR_ACCESS_DENIED;
  return for_writing && found.info.read_only ? ERROR_ACCESS_DENIED : 0;
}

// Opens through `open` (a back end's open or create) and gives the file the
// lowest free handle; nothing is opened when no handle is free.
template <typename OpenCall>
Result open_with_handle(FarPtr<const char> path, bool for_writing, uint8_t access, OpenCall open) {
  const host::DosPath target = host::dos_path(path);
  if (target.error != 0) return failure(target.error);
  const uint16_t refused = open_refusal(target.path, for_writing);
  if (refused != 0) return failure(refused);
  const std::optional<uint16_t> handle = machine().handles.free_handle();
  if (!handle) return failure(ERROR_TOO_MANY_OPEN_FILES);
  const host::Opened opened = open(*machine().file_system, target.path);
  if (opened.error != 0) return failure(opened.error);
  machine().handles.put(*handle, OpenFile{opened.file, access, false});
  return success(*handle);
}

// Writes what the disk takes; a full disk ends the write without an error.
host::Transfer write_to_disk(int file, const uint8_t* buffer, uint16_t count) {
  std::optional<uint64_t>& disk_free = machine().disk_free_bytes;
  const uint16_t allowed =
      disk_free ? static_cast<uint16_t>(std::min<uint64_t>(count, *disk_free)) : count;
  if (allowed == 0) return {0, 0};
  const host::Transfer written = machine().file_system->write(file, buffer, allowed);
  if (disk_free) *disk_free -= written.count;
  return written;
}

}  // namespace

Result create_file(FarPtr<const char> path, uint16_t attribute) {
  const bool read_only = (attribute & ATTR_READ_ONLY) != 0;
  return open_with_handle(path, true, ACCESS_READ_WRITE, [&](FileSystem& files, const std::string& target) {
    return files.create(target, read_only, false);
  });
}

Result create_new_file(FarPtr<const char> path, uint16_t attribute) {
  const bool read_only = (attribute & ATTR_READ_ONLY) != 0;
  return open_with_handle(path, true, ACCESS_READ_WRITE, [&](FileSystem& files, const std::string& target) {
    return files.create(target, read_only, true);
  });
}

Result open_file(FarPtr<const char> path, uint8_t access_mode) {
  const uint8_t access = access_mode & ACCESS_MODE_BITS;
  if (access > ACCESS_READ_WRITE) return failure(ERROR_INVALID_ACCESS);
  return open_with_handle(path, access != ACCESS_READ, access, [&](FileSystem& files, const std::string& target) {
    return files.open(target, access);
  });
}

Result close_file(uint16_t handle) {
  const OpenFile* file = machine().handles.find(handle);
  if (file == nullptr) return failure(ERROR_INVALID_HANDLE);
  if (!file->standard) machine().file_system->close(file->file);
  machine().handles.remove(handle);
  return success(0);
}

Result read_file(uint16_t handle, FarPtr<uint8_t> buffer, uint16_t count) {
  const OpenFile* file = machine().handles.find(handle);
  if (file == nullptr) return failure(ERROR_INVALID_HANDLE);
  if (file->standard) {
    host::flush_standard_output();
  } else {
    host::flush_standard_output_before_file();
  }
  if (file->access_mode == ACCESS_WRITE) return failure(ERROR_ACCESS_DENIED);
  machine().arena.check_range(buffer, count);
  host::Console& console = machine().console;
  if (file->standard && console.captured) {
    const size_t left = console.keys.size() - console.next_key;
    const auto got = static_cast<uint16_t>(std::min<size_t>(count, left));
    std::copy_n(console.keys.begin() + static_cast<ptrdiff_t>(console.next_key), got, buffer);
    console.next_key += got;
    return success(got);
  }
  const host::Transfer got = back_end_of(*file).read(file->file, buffer, count);
  return got.error != 0 ? failure(got.error) : success(got.count);
}

Result write_file(uint16_t handle, FarPtr<const uint8_t> buffer, uint16_t count) {
  const OpenFile* file = machine().handles.find(handle);
  if (file == nullptr) return failure(ERROR_INVALID_HANDLE);
  if (file->access_mode == ACCESS_READ) return failure(ERROR_ACCESS_DENIED);
  machine().arena.check_range(buffer, count);
  if (file->standard) {
    host::write_standard(file->file, buffer, count);
    return success(count);
  }
  host::flush_standard_output_before_file();
  // A write of 0 bytes sets the file's size to the current position.
  if (count == 0) {
    const uint16_t error = machine().file_system->truncate(file->file);
    return error != 0 ? failure(error) : success(0);
  }
  const host::Transfer written = write_to_disk(file->file, buffer, count);
  return written.error != 0 ? failure(written.error) : success(written.count);
}

SeekResult seek(uint16_t handle, uint32_t offset, SeekMethod method) {
  const OpenFile* file = machine().handles.find(handle);
  if (file == nullptr) return {true, ERROR_INVALID_HANDLE, 0};
  if (method > SEEK_FROM_END) return {true, ERROR_INVALID_FUNCTION, 0};
  // From the start the offset is unsigned, otherwise signed.
  const int64_t distance = method == SEEK_FROM_START ? int64_t{offset} : int64_t{static_cast<int32_t>(offset)};
  const host::Position moved = back_end_of(*file).seek(file->file, distance, method);
  return {moved.error != 0, moved.error, moved.position};
}

Result get_device_information(uint16_t handle) {
  const OpenFile* file = machine().handles.find(handle);
  if (file == nullptr) return failure(ERROR_INVALID_HANDLE);
  constexpr uint16_t CONSOLE = DEVICE_IS_DEVICE | DEVICE_CONSOLE_INPUT | DEVICE_CONSOLE_OUTPUT;
  if (file->standard && machine().console.captured) return success(CONSOLE);
  return back_end_of(*file).device_information(file->file);
}

Result set_file_date_time(uint16_t handle, uint16_t date, uint16_t time) {
  const OpenFile* file = machine().handles.find(handle);
  if (file == nullptr) return failure(ERROR_INVALID_HANDLE);
  const uint16_t error = back_end_of(*file).set_stamp(file->file, {date, time});
  return error != 0 ? failure(error) : success(0);
}

}  // namespace dos
