// The DOS services the programs use, with DOS semantics: every call returns
// what DOS returns in its registers (a result or a DOS error code), never a
// host error. One implementation exists per platform (dos/host for POSIX).
#pragma once

#include <stdint.h>

#include "dos/dos_errors.h"
#include "dos/far_pointer.h"

namespace dos {

// Carry flag and AX after a call: on success `value` is the call's result
// (handle, byte count, segment), on failure the DOS error code.
struct Result {
  bool failed;
  uint16_t value;
};

// INT 21h 42h: the new position (DX:AX) or the error code.
struct SeekResult {
  bool failed;
  uint16_t error;
  uint32_t position;
};

// INT 21h 48h: the segment, or the error code and the largest free block (BX).
struct AllocResult {
  bool failed;
  uint16_t value;
  uint16_t largest_free;
};

struct Version {
  uint8_t major;
  uint8_t minor;
};

enum SeekMethod : uint8_t { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };

// File attribute bits of create and find-first.
enum Attribute : uint16_t {
  ATTR_NORMAL = 0x00,
  ATTR_READ_ONLY = 0x01,
  ATTR_HIDDEN = 0x02,
  ATTR_SYSTEM = 0x04,
  ATTR_VOLUME = 0x08,
  ATTR_DIRECTORY = 0x10,
  ATTR_ARCHIVE = 0x20,
  ATTR_DEVICE = 0x40,  // find-first found a device (DOS 3 and later)
};

// Where find-first puts the attribute byte in the disk transfer area.
constexpr uint16_t DTA_ATTRIBUTE = 21;

// Size of the disk transfer area that find-first fills.
constexpr uint16_t FIND_DTA_SIZE = 43;

// Access modes of 3Dh.
constexpr uint8_t ACCESS_READ = 0;
constexpr uint8_t ACCESS_WRITE = 1;
constexpr uint8_t ACCESS_READ_WRITE = 2;

// Standard handles.
constexpr uint16_t STDIN_HANDLE = 0;
constexpr uint16_t STDOUT_HANDLE = 1;

// Device information word of 44h subfunction 00h.
enum DeviceInfo : uint16_t {
  DEVICE_CONSOLE_INPUT = 0x0001,
  DEVICE_CONSOLE_OUTPUT = 0x0002,
  DEVICE_NUL = 0x0004,
  DEVICE_IS_DEVICE = 0x0080,  // clear: a disk file, bits 0-5 its drive
};

// 01h: read one character from standard input and echo it to standard output.
uint8_t read_char_echo();
// 02h: write one character to standard output.
void write_char(uint8_t c);
// 07h: read one character from standard input without echo and without a
// Ctrl-Break check; an extended key arrives as two reads, a zero byte first.
uint8_t read_char_direct();
// 1Ah / 2Fh: set and get the disk transfer area.
void set_dta(FarPtr<uint8_t> dta);
FarPtr<uint8_t> get_dta();
// 30h: DOS version.
Version get_version();
// 39h: make a directory.
Result make_directory(FarPtr<const char> path);
// 3Ch: create or truncate a file with the given attribute; value = handle.
Result create_file(FarPtr<const char> path, uint16_t attribute);
// 5Bh: create a file that does not exist yet (ERROR_FILE_EXISTS when it
// does); value = handle. DOS 3 and later.
Result create_new_file(FarPtr<const char> path, uint16_t attribute);
// 3Dh: open a file; value = handle. Access mode 0 is read-only.
Result open_file(FarPtr<const char> path, uint8_t access_mode);
// 3Eh: close a handle.
Result close_file(uint16_t handle);
// 3Fh: read up to `count` bytes; value = bytes read (0 at end of file).
Result read_file(uint16_t handle, FarPtr<uint8_t> buffer, uint16_t count);
// 40h: write `count` bytes; value = bytes written (fewer on a full disk).
Result write_file(uint16_t handle, FarPtr<const uint8_t> buffer, uint16_t count);
// 41h: delete a file.
Result delete_file(FarPtr<const char> path);
// 56h: rename a file; `to` must not exist yet. Both names on one drive.
Result rename_file(FarPtr<const char> from, FarPtr<const char> to);
// 42h: move the file pointer; the offset is taken as signed from the current
// position or the end.
SeekResult seek(uint16_t handle, uint32_t offset, SeekMethod method);
// 44h subfunction 00h: the device information word of a handle (DeviceInfo).
Result get_device_information(uint16_t handle);
// 48h: allocate paragraphs; a request for 0xFFFF fails and reports the
// largest free block.
AllocResult allocate_memory(uint16_t paragraphs);
// 4Ah: resize the block at `segment`.
AllocResult resize_memory(uint16_t segment, uint16_t paragraphs);
// 4Ch: end the process.
[[noreturn]] void exit_process(uint8_t code);
// 4Eh: find the first file matching `path` with `attributes`; fills the DTA.
Result find_first(FarPtr<const char> path, uint16_t attributes);
// 57h subfunction 1: set a file's date and time.
Result set_file_date_time(uint16_t handle, uint16_t date, uint16_t time);
// 62h: segment of the program segment prefix.
uint16_t get_psp();

// Direct console output: one character to the screen at the cursor, whatever
// standard output is redirected to. 7 sounds the bell, 8 moves one column
// left, 10 one line down, 13 to the line's start; every other byte shows as
// its character.
void write_screen_char(uint8_t c);

// Offsets in the program segment prefix.
constexpr uint16_t PSP_ENVIRONMENT_SEGMENT = 0x2C;
constexpr uint16_t PSP_COMMAND_TAIL_LENGTH = 0x80;
constexpr uint16_t PSP_COMMAND_TAIL = 0x81;
// The disk transfer area a program starts with, over the command tail.
constexpr uint16_t PSP_DEFAULT_DTA = 0x80;

}  // namespace dos
