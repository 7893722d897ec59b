#include "sfx/expand.h"

#include "codecs/huff_window/huff_window.h"
#include "codecs/lzw_rle/lzw_rle.h"
#include "dos/services.h"
#include "sfx/console.h"
#include "sfx/context.h"
#include "sfx/crc16.h"
#include "sfx/exit_level.h"
#include "sfx/file_access.h"

namespace sfx {

namespace {

constexpr uint8_t BAR_SPACE = 0x20;
constexpr uint8_t BAR_EMPTY = 0xB0;
constexpr uint8_t BAR_FILLED = 0xDB;
constexpr uint8_t BAR_BACK = 0x08;

void write_repeated(uint8_t c, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) dos::write_char(c);
}

// Runs one decoder step of the entry's method on the state block. Kept out
// of line, so that the decoders are compiled apart from the extraction loop:
// in the DOS build they then keep more of their values in registers.
[[gnu::noinline]] uint16_t decoder_step(dos::FarPtr<const uint8_t> input, uint16_t* input_count,
                                        dos::FarPtr<uint8_t> output, uint16_t* output_count, uint16_t final) {
  if (ctx.header.method == METHOD_LZW_RLE) {
    return codecs::lzw_rle_step(input, input_count, output, output_count,
                                dos::far_record<codecs::LzwRleState>(ctx.state_seg), final);
  }
  return codecs::huff_window_step(input, input_count, output, output_count,
                                  dos::far_record<codecs::HuffWindowState>(ctx.state_seg), final);
}

// flush_output, with its failure reported; false then.
bool write_out(dos::FarPtr<const uint8_t> source, uint16_t pending) {
  const uint16_t error = flush_output(source, pending);
  if (error) report_dos_error(error);
  return error == 0;
}

void decoder_init() {
  if (ctx.header.method == METHOD_LZW_RLE) {
    codecs::lzw_rle_init(dos::far_record<codecs::LzwRleState>(ctx.state_seg));
  } else {
    codecs::huff_window_init(dos::far_record<codecs::HuffWindowState>(ctx.state_seg));
  }
}

}  // namespace

uint16_t flush_output(dos::FarPtr<const uint8_t> source, uint16_t pending) {
  const dos::Result written = dos::write_file(ctx.output_handle, source, pending);
  if (written.failed) return written.value;
  return written.value < pending ? ERROR_SHORT_WRITE : 0;
}

void draw_progress(uint16_t& cells_drawn, uint16_t cells, uint32_t total, uint32_t done) {
  while ((done >> 16) != 0 || (total >> 16) != 0) {
    done >>= 1;
    total >>= 1;
  }
  uint32_t filled = cells;
  if (total != 0) {
    filled = done * cells / total;
    if (filled > cells) filled = cells;
  }
  if (filled > cells_drawn) write_repeated(BAR_FILLED, static_cast<uint16_t>(filled - cells_drawn));
  cells_drawn = static_cast<uint16_t>(filled);
}

// Out of line too: compiled apart from the walk of the archive around it,
// the DOS build is smaller.
[[gnu::noinline]] uint8_t expand_entry_data() {
  dos::write_char(BAR_SPACE);
  write_repeated(BAR_EMPTY, PROGRESS_CELLS);
  write_repeated(BAR_BACK, PROGRESS_CELLS);

  const uint32_t compressed_size = le32(ctx.header.compressed_size);
  const uint32_t original_size = le32(ctx.header.original_size);
  uint16_t cells_drawn = 0;
  uint16_t crc = 0;
  uint32_t read_total = 0;
  uint32_t output_total = 0;

  const bool stored = ctx.header.method == METHOD_STORED;
  const dos::FarPtr<uint8_t> input = dos::far_pointer(ctx.input_seg);
  const dos::FarPtr<uint8_t> output = dos::far_pointer(ctx.output_seg);
  const dos::FarPtr<const uint8_t> output_source = stored ? input : output;
  if (!stored) decoder_init();
  uint16_t pending = 0;

  uint16_t done = 0;
  while (!done) {
    const uint32_t left = compressed_size - read_total;
    const uint16_t request = left < ctx.input_size ? static_cast<uint16_t>(left) : ctx.input_size;
    const uint16_t got = read_reported(ctx.entry_handle, input, request);
    if (got == READ_FAILED) return 0;
    read_total += got;
    const uint16_t final = got == 0 || read_total == compressed_size;
    uint16_t block_left = got;
    uint16_t input_pos = 0;

    do {
      uint16_t consumed;
      uint16_t produced;
      dos::FarPtr<const uint8_t> produced_at;
      if (stored) {
        if (!write_out(input, block_left)) return 0;
        consumed = produced = block_left;
        produced_at = input;
        done = final;
      } else {
        uint16_t space = static_cast<uint16_t>(ctx.output_size - pending);
        if (space <= OUTPUT_FLUSH_MARGIN) {
          if (!write_out(output, pending)) return 0;
          pending = 0;
          space = ctx.output_size;
        }
        consumed = block_left;
        produced = space < MAX_STEP_OUTPUT ? space : MAX_STEP_OUTPUT;
        produced_at = output + pending;
        done = decoder_step(input + input_pos, &consumed, output + pending, &produced, final);
        // A step that neither consumes nor produces would be called forever:
        // the entry ends there and its CRC tells the outcome.
        if (consumed == 0 && produced == 0) done = 1;
        pending = static_cast<uint16_t>(pending + produced);
        input_pos = static_cast<uint16_t>(input_pos + consumed);
      }
      crc = crc16_update(crc, produced, produced_at);
      output_total += produced;
      draw_progress(cells_drawn, PROGRESS_CELLS, original_size, output_total);
      block_left = static_cast<uint16_t>(block_left - consumed);
    } while (!done && block_left != 0);
  }

  write_repeated(BAR_BACK, cells_drawn);
  if (crc != le16(ctx.header.crc)) {
    console_write_line("CRC mismatch, file damaged.");
    raise_exit_level(EXIT_ENTRY_FAILED);
    return 0;
  }
  if (!write_out(output_source, pending)) return 0;
  console_write_line("Finished. ");
  return 1;
}

}  // namespace sfx
