#include "pack/entry_expansion.h"

#include <algorithm>
#include <memory>

#include "codecs/huff_window.h"
#include "codecs/lzw_rle.h"
#include "sfx/archive_format.h"
#include "sfx/crc16.h"
#include "sfx/extraction.h"
#include "sfx/start_up.h"

namespace pack {
namespace {

// The buffer sizes the extractor uses when memory is plentiful.
constexpr uint16_t OUTPUT_BUFFER = sfx::BUFFER_MAX_PARAGRAPHS * 16;
constexpr size_t INPUT_BLOCK = OUTPUT_BUFFER;
constexpr uint8_t STALE_STATE_BYTE = 0xA5;
constexpr size_t OUTPUT_LIMIT = 2 * static_cast<size_t>(sfx::MAX_ORIGINAL_SIZE);

uint16_t crc_of(std::span<const uint8_t> bytes) { return sfx::crc16_of(bytes.data(), bytes.size()); }

// One decoder under the step contract, fed as the extractor feeds it: blocks
// of input, each offered again at the advanced position until used up, and
// the output space that is left in its output buffer, which is written out
// whenever 500 bytes or fewer of it are free.
template <typename State, typename Init, typename Step>
Expansion run_decoder(std::span<const uint8_t> compressed, Init init, Step step) {
  // The extractor hands the decoder whatever its block held before, so the
  // initialiser must set every field the decoder reads: fill it with garbage
  // to show when one does not.
  const size_t state_size = codecs::lzw_rle_state_size();
  const std::unique_ptr<uint8_t[]> block(new uint8_t[state_size]);
  std::fill_n(block.get(), state_size, STALE_STATE_BYTE);
  State* state = reinterpret_cast<State*>(block.get());
  init(state);
  std::vector<uint8_t> out;
  size_t read_total = 0;
  uint16_t pending = 0;
  for (;;) {
    const size_t got = std::min(INPUT_BLOCK, compressed.size() - read_total);
    const uint8_t* input = compressed.data() + read_total;
    read_total += got;
    const uint16_t final = (got == 0 || read_total == compressed.size()) ? 1 : 0;
    auto left = static_cast<uint16_t>(got);
    do {
      if (OUTPUT_BUFFER - pending <= sfx::OUTPUT_FLUSH_MARGIN) pending = 0;
      const uint16_t offered = std::min<uint16_t>(OUTPUT_BUFFER - pending, sfx::MAX_STEP_OUTPUT);
      uint16_t consumed = left;
      uint16_t produced = offered;
      const size_t old_size = out.size();
      out.resize(old_size + offered);
      const uint16_t done = step(input, &consumed, out.data() + old_size, &produced, state, final);
      out.resize(old_size + produced);
      pending = static_cast<uint16_t>(pending + produced);
      if (done) {
        const uint16_t crc = crc_of(out);
        return {ExpansionStatus::EXPANDED, std::move(out), crc};
      }
      if ((consumed == 0 && produced == 0) || out.size() > OUTPUT_LIMIT) return {ExpansionStatus::DECODER_FAULT, {}, 0};
      input += consumed;
      left = static_cast<uint16_t>(left - consumed);
    } while (left != 0);
  }
}

}  // namespace

Expansion expand_entry(uint8_t method, std::span<const uint8_t> compressed) {
  switch (method) {
    case sfx::METHOD_STORED:
      return {ExpansionStatus::EXPANDED, {compressed.begin(), compressed.end()}, crc_of(compressed)};
    case sfx::METHOD_LZW_RLE:
      return run_decoder<codecs::LzwRleState>(compressed, codecs::lzw_rle_init, codecs::lzw_rle_step);
    case sfx::METHOD_HUFF_WINDOW:
      return run_decoder<codecs::HuffWindowState>(compressed, codecs::huff_window_init, codecs::huff_window_step);
    default:
      return {ExpansionStatus::UNSUPPORTED, {}, 0};
  }
}

}  // namespace pack
