#include "sfx/expand.h"

#include "codecs/huff_window/huff_window.h"
#include "codecs/lzw_rle/lzw_rle.h"
#include "dos/services.h"
#include "sfx/console.h"
#include "sfx/context.h"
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
  if (opt_test) return 0;  // a test writes nothing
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

namespace {

// The extractor's channel: the entry's data from its own file, the output to
// the file being written, a progress bar of PROGRESS_CELLS cells.
struct FileChannel {
  uint16_t cells_drawn;

  dos::FarPtr<uint8_t> input_buffer() { return dos::far_pointer(ctx.input_seg); }
  uint16_t input_size() { return ctx.input_size; }
  dos::FarPtr<uint8_t> output_buffer() { return dos::far_pointer(ctx.output_seg); }
  uint16_t output_size() { return ctx.output_size; }
  uint16_t read(dos::FarPtr<uint8_t> to, uint16_t count) { return read_reported(ctx.entry_handle, to, count); }
  bool write(dos::FarPtr<const uint8_t> from, uint16_t count) { return write_out(from, count); }
  void start_decoder() { decoder_init(); }
  uint16_t decoder_step(dos::FarPtr<const uint8_t> input, uint16_t* input_count, dos::FarPtr<uint8_t> output,
                        uint16_t* output_count, uint16_t final) {
    return sfx::decoder_step(input, input_count, output, output_count, final);
  }
  void progress(uint32_t total, uint32_t done) { draw_progress(cells_drawn, PROGRESS_CELLS, total, done); }
  void progress_end() { write_repeated(BAR_BACK, cells_drawn); }
  uint8_t finish(bool crc_matches, dos::FarPtr<const uint8_t> rest, uint16_t count) {
    if (!crc_matches) {
      console_write_line("CRC mismatch, file damaged.");
      raise_exit_level(EXIT_ENTRY_FAILED);
      return 0;
    }
    if (!write_out(rest, count)) return 0;
    // Ten characters either way, over the bar's ten cells.
    console_write_line(opt_test ? "OK        " : "Finished. ");
    return 1;
  }
};

}  // namespace

// Out of line too: compiled apart from the walk of the archive around it,
// the DOS build is smaller.
[[gnu::noinline]] uint8_t expand_entry_data() {
  dos::write_char(BAR_SPACE);
  write_repeated(BAR_EMPTY, PROGRESS_CELLS);
  write_repeated(BAR_BACK, PROGRESS_CELLS);
  FileChannel channel{0};
  return expand_data(channel, ctx.header);
}

}  // namespace sfx
