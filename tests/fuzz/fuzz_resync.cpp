// The header reader's buffered resynchronisation against the plain rule it
// must keep: after a bad header, read one byte at a time from one past its
// first byte, and at every 0x1A read the 28 bytes after it and test them.
// Both walk the same file (the fuzz input after two option bytes) header by
// header; results, headers, positions, console output and exit level must
// agree at every step.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "dos/host/host_dos.h"
#include "dos/services.h"
#include "sfx/console.h"
#include "sfx/context.h"
#include "sfx/entry_header_reader.h"
#include "sfx_run.h"

namespace {

using sfx::ctx;

uint8_t* header_bytes() { return reinterpret_cast<uint8_t*>(&ctx.header); }

bool read_into_header(uint16_t first, uint16_t count) {
  const dos::Result got = dos::read_file(ctx.entry_handle, header_bytes() + first, count);
  if (got.failed) sfx::report_dos_error(got.value);
  return !got.failed;
}

bool byte_wise_scan() {
  dos::seek(ctx.entry_handle, ctx.resume_pos, dos::SEEK_FROM_START);
  for (;;) {
    uint8_t byte;
    const dos::Result got = dos::read_file(ctx.entry_handle, &byte, 1);
    if (got.failed) {
      sfx::report_dos_error(got.value);
      return false;
    }
    if (got.value == 0) return false;
    if (byte != sfx::ENTRY_MARKER) continue;
    ctx.resume_pos = dos::seek(ctx.entry_handle, 0, dos::SEEK_FROM_CURRENT).position;
    sfx::clear_header();
    ctx.header.marker = sfx::ENTRY_MARKER;
    if (!read_into_header(1, sfx::ENTRY_HEADER_SIZE - 1)) return false;
    if (sfx::header_is_valid(ctx.header)) return true;
    dos::seek(ctx.entry_handle, ctx.resume_pos, dos::SEEK_FROM_START);
  }
}

bool byte_wise_read_entry_header() {
  ctx.resume_pos = dos::seek(ctx.entry_handle, 0, dos::SEEK_FROM_CURRENT).position + 1;
  sfx::clear_header();
  if (!read_into_header(0, sfx::ENTRY_HEADER_SIZE)) return false;
  if (sfx::header_is_valid(ctx.header)) return ctx.header.method != sfx::METHOD_END;
  if (!ctx.quiet) sfx::report_bad_header();
  const uint32_t scan_start = ctx.resume_pos;
  if (!byte_wise_scan()) return false;
  if (!ctx.quiet) {
    sfx::console_write("Skipped ");
    sfx::console_write_decimal(ctx.resume_pos - scan_start);
    sfx::console_write_line(" bytes.");
  }
  return ctx.header.method != sfx::METHOD_END;
}

// The extractor's reports of what the header reader meets.
struct Reporting {
  void damaged(sfx::WalkDamage, uint32_t) { sfx::report_bad_header(); }
  void skipped(uint32_t bytes) { sfx::report_skipped(bytes); }
};

bool buffered_read_entry_header() {
  Reporting reporting;
  return sfx::read_entry_header(reporting);
}

struct Walk {
  std::string steps;  // per header: result, resume_pos, header bytes, position
  std::string output;
  uint8_t exit_level;
};

// Reads headers from the start of `path` until the reader says no more,
// going on after each entry's header as the entry walk does when the data
// is empty.
Walk walk(const std::string& path, uint16_t input_size, uint8_t quiet, bool (*reader)()) {
  test_support::reset_for_unit_test();
  ctx.quiet = quiet;
  ctx.input_size = input_size;
  ctx.input_seg = dos::allocate_memory(static_cast<uint16_t>((input_size + 15) / 16)).value;
  ctx.entry_handle = dos::open_file(path.c_str(), 0).value;
  Walk result;
  for (int step = 0; step < 256; ++step) {
    const bool available = reader();
    const uint32_t position = dos::seek(ctx.entry_handle, 0, dos::SEEK_FROM_CURRENT).position;
    char line[32 + 2 * sizeof ctx.header];
    int length = std::snprintf(line, sizeof line, "%d %u %u ", available, ctx.resume_pos, position);
    for (size_t i = 0; i < sizeof ctx.header; ++i) {
      length += std::snprintf(line + length, sizeof line - length, "%02X", header_bytes()[i]);
    }
    result.steps += std::string(line) + "\n";
    if (!available) break;
  }
  dos::close_file(ctx.entry_handle);
  result.output = dos::host::captured_output();
  result.exit_level = ctx.exit_level;
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("meldor-fuzz-resync-" + std::to_string(getpid()))).string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data + 2),
                                              static_cast<std::streamsize>(size - 2));
  // Buffers from the smallest the start-up makes to a little more, so that
  // candidates fall across every buffer boundary.
  const uint16_t input_size = static_cast<uint16_t>(1024 + data[0] * 3);
  const uint8_t quiet = data[1] & 1;
  const Walk buffered = walk(path, input_size, quiet, buffered_read_entry_header);
  const Walk byte_wise = walk(path, input_size, quiet, byte_wise_read_entry_header);
  if (buffered.steps != byte_wise.steps || buffered.output != byte_wise.output ||
      buffered.exit_level != byte_wise.exit_level) {
    std::fprintf(stderr, "buffered:\n%s%s\nbyte-wise:\n%s%s\n", buffered.steps.c_str(), buffered.output.c_str(),
                 byte_wise.steps.c_str(), byte_wise.output.c_str());
    std::abort();
  }
  return 0;
}
