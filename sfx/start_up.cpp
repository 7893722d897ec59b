#include "sfx/start_up.h"

#include "codecs/lzw_rle.h"
#include "dos/little_endian.h"
#include "dos/services.h"
#include "sfx/console.h"
#include "sfx/entry_header_reader.h"
#include "sfx/extended_records.h"
#include "sfx/extraction.h"

namespace sfx {

namespace {

// The largest environment block DOS builds.
constexpr uint16_t ENVIRONMENT_LIMIT = 32768;
constexpr uint16_t PARAGRAPH = 16;

uint16_t paragraphs_for(uint16_t bytes) { return static_cast<uint16_t>((bytes + PARAGRAPH - 1u) / PARAGRAPH); }

uint32_t current_position(uint16_t handle) { return dos::seek(handle, 0, dos::SEEK_FROM_CURRENT).position; }

// Opens the program's own file. A run that cannot read its archive has
// extracted nothing, so it never ends with exit code 0, whatever DOS said.
uint16_t open_own_file(dos::FarPtr<const char> name) {
  const uint16_t handle = open_for_reading(name);
  if (handle == OPEN_FAILED) ctx.exit_level = EXIT_DOS_ERROR;
  return handle;
}

}  // namespace

void sfx_main() {
  char destination[DESTINATION_SIZE];
  if (!parse_command_tail(destination)) dos::exit_process(EXIT_DOS_ERROR);
  dos::resize_memory(dos::get_psp(), PROGRAM_BLOCK_PARAGRAPHS);
  ctx.exit_level = EXIT_CLEAN;
  run_archive(destination);
  dos::exit_process(ctx.exit_level);
}

void run_archive(dos::FarPtr<const char> destination) {
  const dos::AllocResult state = dos::allocate_memory(paragraphs_for(codecs::lzw_rle_state_size()));
  if (state.failed) {
    report_out_of_memory();
    return;
  }
  ctx.state_seg = state.value;

  const BufferBlock input = allocate_buffer(2);
  if (input.size == 0) return;
  ctx.input_seg = input.segment;
  ctx.input_size = input.size;

  const BufferBlock output = allocate_buffer(1);
  if (output.size == 0) return;
  ctx.output_seg = output.segment;
  ctx.output_size = output.size;

  dos::FarPtr<const char> name = own_file_name();
  ctx.entry_handle = open_own_file(name);
  if (ctx.entry_handle == OPEN_FAILED) return;
  dos::seek(ctx.entry_handle, archive_offset(), dos::SEEK_FROM_START);

  locate_record_area();

  ctx.entry_handle = open_own_file(name);
  if (ctx.entry_handle == OPEN_FAILED) return;

  uint32_t next_pos = archive_offset();
  for (;;) {
    dos::seek(ctx.entry_handle, next_pos, dos::SEEK_FROM_START);
    if (!read_entry_header()) return;
    ctx.stored_path[0] = 0;
    apply_entry_records();
    next_pos = current_position(ctx.entry_handle) + le32(ctx.header.compressed_size);
    extract_entry(destination);
    if (ctx.exit_level >= EXIT_OUT_OF_MEMORY) return;
  }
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
  dos::FarPtr<const uint8_t> psp = dos::far_pointer(dos::get_psp());
  const uint16_t environment_seg = dos::le16(psp + dos::PSP_ENVIRONMENT_SEGMENT);
  dos::FarPtr<const uint8_t> environment = dos::far_pointer(environment_seg);
  // The strings end with an empty one: two zero bytes in a row. A block
  // without strings starts with that empty string. Scanned through GS (no
  // DOS call while it is bound).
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

void locate_record_area() {
  ctx.quiet = 1;
  while (read_entry_header()) {
    dos::seek(ctx.entry_handle, ctx.resume_pos - 1 + ENTRY_HEADER_SIZE + le32(ctx.header.compressed_size),
              dos::SEEK_FROM_START);
  }
  ctx.quiet = 0;
  ctx.record_handle = ctx.entry_handle;
  dos::seek(ctx.record_handle, ctx.resume_pos + 1, dos::SEEK_FROM_START);
  ctx.entry_number = 0;
  read_record_header();
  apply_entry_records();
}

}  // namespace sfx
