// The read-decode-write loop of one entry's data. The extractor and
// meldor-pack run this same loop and differ only in where its bytes come
// from and go, which a channel decides. A channel has:
//
//   dos::FarPtr<uint8_t> input_buffer(), uint16_t input_size()
//   dos::FarPtr<uint8_t> output_buffer(), uint16_t output_size()
//       the buffers the data is read into and expanded into;
//   uint16_t read(dos::FarPtr<uint8_t> to, uint16_t count)
//       up to `count` bytes of the entry's data: the number read, 0 at its
//       end, or READ_FAILED (reported);
//   bool write(dos::FarPtr<const uint8_t> from, uint16_t count)
//       output; false (reported) ends the entry;
//   void start_decoder()
//   uint16_t decoder_step(input, &input_count, output, &output_count, final)
//       the entry's decoder on its state block (codecs/decoder_step.h);
//   void progress(uint32_t total, uint32_t done)
//       `done` of the header's `total` bytes have been expanded;
//   void progress_end()
//       after the last step;
//   uint8_t finish(bool crc_matches, dos::FarPtr<const uint8_t> rest, uint16_t count)
//       the end: whether the CRC of all the output matched the header's, and
//       the `count` bytes of output not written yet; its result is the loop's.
//
// A step that neither consumes nor produces would be called forever: the
// entry ends there and its CRC tells the outcome.
#pragma once

#include <stdint.h>

#include "codecs/decoder_step.h"
#include "dos/far_pointer.h"
#include "sfx/archive_format.h"
#include "sfx/crc16.h"
#include "sfx/file_access.h"

namespace sfx {

constexpr uint16_t PROGRESS_CELLS = 10;
// The output buffer is written out once this little of it is free, so that
// every step is offered at least the contract's least.
constexpr uint16_t OUTPUT_FLUSH_MARGIN = codecs::STEP_MIN_OFFER - 1;
constexpr uint16_t MAX_STEP_OUTPUT = codecs::STEP_MAX_OFFER;

// The extractor's entry: ctx.header's data from entry_handle to
// output_handle, with its progress bar. 1 when the data was expanded, its
// CRC matched and all of it was written.
uint8_t expand_entry_data();

// Writes `pending` bytes from `source` to the output file: 0, or the DOS
// error code (ERROR_SHORT_WRITE when DOS wrote fewer bytes than asked).
uint16_t flush_output(dos::FarPtr<const uint8_t> source, uint16_t pending);

void draw_progress(uint16_t& cells_drawn, uint16_t cells, uint32_t total, uint32_t done);

// The loop on the data of the entry `header` describes, through `channel`.
template <class Channel>
uint8_t expand_data(Channel& channel, const EntryHeader& header) {
  const uint32_t compressed_size = le32(header.compressed_size);
  const uint32_t original_size = le32(header.original_size);
  uint16_t crc = 0;
  uint32_t read_total = 0;
  uint32_t output_total = 0;

  const bool stored = header.method == METHOD_STORED;
  const dos::FarPtr<uint8_t> input = channel.input_buffer();
  const dos::FarPtr<uint8_t> output = channel.output_buffer();
  const dos::FarPtr<const uint8_t> output_source = stored ? input : output;
  if (!stored) channel.start_decoder();
  uint16_t pending = 0;

  uint16_t done = 0;
  while (!done) {
    const uint32_t left = compressed_size - read_total;
    const uint16_t request = left < channel.input_size() ? static_cast<uint16_t>(left) : channel.input_size();
    const uint16_t got = channel.read(input, request);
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
        if (!channel.write(input, block_left)) return 0;
        consumed = produced = block_left;
        produced_at = input;
        done = final;
      } else {
        uint16_t space = static_cast<uint16_t>(channel.output_size() - pending);
        if (space <= OUTPUT_FLUSH_MARGIN) {
          if (!channel.write(output, pending)) return 0;
          pending = 0;
          space = channel.output_size();
        }
        consumed = block_left;
        produced = space < MAX_STEP_OUTPUT ? space : MAX_STEP_OUTPUT;
        produced_at = output + pending;
        done = channel.decoder_step(input + input_pos, &consumed, output + pending, &produced, final);
        if (consumed == 0 && produced == 0) done = 1;
        pending = static_cast<uint16_t>(pending + produced);
        input_pos = static_cast<uint16_t>(input_pos + consumed);
      }
      crc = crc16_update(crc, produced, produced_at);
      output_total += produced;
      channel.progress(original_size, output_total);
      block_left = static_cast<uint16_t>(block_left - consumed);
    } while (!done && block_left != 0);
  }
  channel.progress_end();
  return channel.finish(crc == le16(header.crc), output_source, pending);
}

}  // namespace sfx
