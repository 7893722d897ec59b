// The run's parameters and file set, as v86_run.py writes them on the first
// ATA disk and the monitor loads them at RUN_IMAGE_ADDRESS. Every field is a
// 32-bit little-endian number; offsets count from the image's first byte.
#pragma once

#include <stdint.h>

namespace bed {

constexpr uint32_t RUN_IMAGE_ADDRESS = 0x800000;

struct RunImage {
  char magic[8];                // "V86BED1" and a zero
  uint32_t memory_top;          // segment where conventional memory ends (A000h: 640 KB)
  uint32_t placement;           // Placement: where function 48h puts a block
  uint32_t disk_limit;          // bytes that drive C: holds (0: no limit)
  uint32_t budget_ticks;        // hundredths of a second of emulated time (1,000,000 instructions each)
  uint32_t dos_major, dos_minor;
  uint32_t stdin_is_keyboard;   // 0: standard input is a file of the keys
  uint32_t stdout_is_device;    // 0: standard output is a file
  uint32_t keys_offset, keys_length;
  uint32_t tail_offset, tail_length;  // the command tail, without length byte and CR
  uint32_t program_offset;            // the program's file, a zero-terminated full path
  uint32_t environment_offset, environment_length;  // strings, each ended by a zero, then a zero
  uint32_t file_count, files_offset;  // FileRecord[file_count]
  uint32_t image_size;                // bytes in the whole image
};

// Reads the run image from the disk (run_disk.cpp).
void load_run_image();

enum Placement : uint32_t { FIRST_FIT = 0, BEST_FIT = 1, LAST_FIT = 2 };

struct FileRecord {
  uint32_t path_offset;  // zero-terminated full path, "C:\DIR\NAME.EXT"
  uint32_t attribute;    // 10h for a directory
  uint32_t date, time;   // DOS format
  uint32_t size, data_offset;
};

inline const RunImage& run_image() { return *reinterpret_cast<const RunImage*>(RUN_IMAGE_ADDRESS); }
inline const uint8_t* run_image_bytes(uint32_t offset) {
  return reinterpret_cast<const uint8_t*>(RUN_IMAGE_ADDRESS + offset);
}

}  // namespace bed
