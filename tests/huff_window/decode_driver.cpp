#include "decode_driver.h"

#include <algorithm>
#include <cstring>

namespace huff_window_test {

StateBlock fresh_state() {
  StateBlock state;
  // The block holds whatever the previous entry left; only init may matter.
  std::memset(static_cast<void*>(state.get()), 0xA5, sizeof(codecs::HuffWindowBlock));
  codecs::huff_window_init(state.get());
  return state;
}

DecodeRun decode_in_steps(const std::vector<uint8_t>& stream, const std::vector<size_t>& blocks,
                          const std::vector<uint16_t>& offers, size_t output_limit) {
  DecodeRun run;
  auto state = fresh_state();
  size_t next_block = 0;
  size_t next_offer = 0;
  size_t left = 0;
  uint16_t final = 0;
  bool need_block = true;
  while (run.output.size() <= output_limit) {
    if (need_block) {
      size_t wanted = std::min<size_t>(blocks[next_block++ % blocks.size()], 0xFFFF);
      left = std::min(wanted, stream.size() - run.consumed);
      final = run.consumed + left == stream.size();
      need_block = false;
    }
    const uint16_t offer = offers[next_offer++ % offers.size()];
    std::vector<uint8_t> out(offer);  // exactly the offer, so that a write past it is seen
    uint16_t in_count = static_cast<uint16_t>(left);
    uint16_t out_count = offer;
    const uint16_t result =
        codecs::huff_window_step(stream.data() + run.consumed, &in_count, out.data(), &out_count, state.get(), final);
    ++run.steps;
    run.output.insert(run.output.end(), out.begin(), out.begin() + out_count);
    run.consumed += in_count;
    left -= in_count;
    run.last_position = state->position;
    if (result == codecs::STEP_DONE) {
      run.done = true;
      break;
    }
    if (in_count == 0 && out_count == 0 && (final || left != 0)) {
      run.stalled = true;
      break;
    }
    if (left == 0) need_block = true;
  }
  return run;
}

DecodeRun decode_whole(const std::vector<uint8_t>& stream) { return decode_in_steps(stream, {65024}, {4096}); }

}  // namespace huff_window_test
