// The extractor's single record and its option flags, one per run.
#pragma once

#include <stdint.h>

#include "dos/run_state.h"
#include "sfx/archive_format.h"

namespace sfx {

constexpr uint16_t STORED_PATH_SIZE = 80;
constexpr uint16_t DESTINATION_SIZE = 80;

struct SfxContext {
  uint32_t resume_pos;      // one past the first byte of the header last read
  uint16_t entry_handle;    // walks the entry headers and their data
  uint16_t record_handle;   // walks the extended-record area
  uint16_t entry_number;    // entry whose records are applied next (0 = the archive)
  uint16_t input_seg;
  uint16_t input_size;
  uint16_t output_handle;   // the output file being written
  uint16_t output_seg;
  uint16_t output_size;
  uint16_t state_seg;       // the decoder state block
  EntryHeader header;
  ExtRecordHeader record;
  uint8_t exit_level;       // see sfx/exit_level.h
  uint8_t quiet;            // 1 during the pre-pass: the header reader stays silent
  char stored_path[STORED_PATH_SIZE];
};

extern MELDOR_RUN_STATE SfxContext ctx;

extern MELDOR_RUN_STATE uint8_t opt_overwrite;  // /W
extern MELDOR_RUN_STATE uint8_t opt_paths;      // /P
extern MELDOR_RUN_STATE uint8_t opt_no_pause;   // /N
// /T: every entry is expanded and checked, nothing is written.
extern MELDOR_RUN_STATE uint8_t opt_test;

// The fields of the program's image that locate the archive.
uint32_t archive_offset();
const char* fallback_name();
// The kit's own switches: SWITCH_ bits.
uint8_t default_switches();
// The kit's own destination, with its '\' at the end; empty for none.
const volatile char* default_destination();
// The exit level with which a declined "Continue?" ends the run.
uint8_t declined_level();

}  // namespace sfx
