#include "sfx/start_up.h"

#include "codecs/decoder_block.h"
#include "dos/little_endian.h"
#include "dos/services.h"
#include "sfx/archive_walk.h"
#include "sfx/console.h"
#include "sfx/exit_level.h"
#include "sfx/extraction.h"
#include "sfx/file_access.h"

namespace sfx {

namespace {

// The largest environment block DOS builds.
constexpr uint16_t ENVIRONMENT_LIMIT = 32768;
constexpr uint16_t PARAGRAPH = 16;

uint16_t paragraphs_for(uint16_t bytes) { return static_cast<uint16_t>((bytes + PARAGRAPH - 1u) / PARAGRAPH); }

// What the extractor does with what the walk meets: it tells the user of
// damage, shows the comments, asks "Continue?" after the archive comment and
// extracts each entry. A record area that merely lacks its closing record is
// a valid archive to it.
struct ExtractingObserver {
  const char* destination;

  void damaged(WalkDamage kind, uint32_t) {
    if (kind != WalkDamage::NO_CLOSING_RECORD) report_bad_header();
  }
  void skipped(uint32_t bytes) { report_skipped(bytes); }
  void comment_piece(dos::FarPtr<const char> text) { console_write_far(text); }
  void comment_end() { console_write(LINE_END); }
  void archive_comment_shown() {
    if (opt_no_pause) return;
    console_write("Continue?");
    if (!ask_yes_no()) dos::exit_process(declined_level());
  }
  void path_stored() {}
  void other_record(uint32_t) {}
  uint32_t archive_start() { return archive_offset(); }
  void entry(uint32_t) { extract_entry(destination); }
};

}  // namespace

uint16_t open_own_file(dos::FarPtr<const char> name) {
  const uint16_t handle = open_for_reading(name);
  if (handle == OPEN_FAILED) raise_exit_level(EXIT_DOS_ERROR);
  return handle;
}

void sfx_main() {
  char destination[DESTINATION_SIZE];
  if (!parse_command_tail(destination)) dos::exit_process(EXIT_DOS_ERROR);
  dos::resize_memory(dos::get_psp(), PROGRAM_BLOCK_PARAGRAPHS);
  ctx.exit_level = EXIT_CLEAN;
  run_archive(destination);
  dos::exit_process(ctx.exit_level);
}

bool allocate_run_memory() {
  const dos::AllocResult state = dos::allocate_memory(paragraphs_for(codecs::decoder_block_size()));
  if (state.failed) {
    report_out_of_memory();
    return false;
  }
  ctx.state_seg = state.value;

  const BufferBlock input = allocate_buffer(2);
  if (input.size == 0) return false;
  ctx.input_seg = input.segment;
  ctx.input_size = input.size;

  const BufferBlock output = allocate_buffer(1);
  if (output.size == 0) return false;
  ctx.output_seg = output.segment;
  ctx.output_size = output.size;
  return true;
}

void run_archive(const char* destination) {
  if (!allocate_run_memory()) return;
  ExtractingObserver observer{destination};
  walk_archive(observer, own_file_name());
}

BufferBlock allocate_buffer(uint16_t divisor) {
  const BufferBlock failure = {0, 0};
  const uint16_t largest = dos::allocate_memory(0xFFFF).largest_free;
  uint16_t n = static_cast<uint16_t>(largest / divisor);
  if (n < BUFFER_RESERVE_PARAGRAPHS) {
    report_out_of_memory();
    return failure;
  }
  n = static_cast<uint16_t>((n - BUFFER_RESERVE_PARAGRAPHS) & ~(BUFFER_GRANULE_PARAGRAPHS - 1u));
  if (n < BUFFER_MIN_PARAGRAPHS) {
    report_out_of_memory();
    return failure;
  }
  if (n > BUFFER_MAX_PARAGRAPHS) n = BUFFER_MAX_PARAGRAPHS;
  const dos::AllocResult block = dos::allocate_memory(n);
  if (block.failed) {
    report_out_of_memory();
    return failure;
  }
  const BufferBlock buffer = {static_cast<uint16_t>(n * PARAGRAPH), block.value};
  return buffer;
}

dos::FarPtr<const char> own_file_name() {
  if (dos::get_version().major < 3) return fallback_name();
  // The PSP and then the environment are read through GS (no DOS call while
  // it is bound).
  const dos::SegPtr<const uint8_t, dos::GS> psp = dos::bind<dos::GS>(dos::far_pointer(dos::get_psp()));
  const uint16_t environment_seg = dos::le16(psp + dos::PSP_ENVIRONMENT_SEGMENT);
  dos::FarPtr<const uint8_t> environment = dos::far_pointer(environment_seg);
  // The strings end with an empty one: two zero bytes in a row. A block
  // without strings starts with that empty string.
  const dos::SegPtr<const uint8_t, dos::GS> strings = dos::bind<dos::GS>(environment);
  uint16_t end = 0;
  if (strings[0] != 0) {
    while (!(strings[end] == 0 && strings[end + 1] == 0)) {
      if (++end >= ENVIRONMENT_LIMIT) return fallback_name();
    }
    ++end;
  }
  // After the closing zero comes the string count, then the program's path.
  return dos::far_cast<const char>(environment + end + 1 + 2);
}

}  // namespace sfx
