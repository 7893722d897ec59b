#include "huff_window_decode_driver.h"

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

namespace {

DecodeRun decode(const std::vector<uint8_t>& stream, const codecs::StepPlan& plan) {
  DecodeRun run;
  static_cast<codecs::StepRun&>(run) = codecs::run_huff_window(
      stream, plan, [&run](const codecs::HuffWindowState& state) { run.last_position = state.position; });
  return run;
}

}  // namespace

DecodeRun decode_in_steps(const std::vector<uint8_t>& stream, const std::vector<size_t>& blocks,
                          const std::vector<uint16_t>& offers, size_t output_limit) {
  std::vector<uint16_t> block_sizes;
  for (size_t block : blocks) block_sizes.push_back(static_cast<uint16_t>(std::min<size_t>(block, 0xFFFF)));
  codecs::StepPlan plan = codecs::cycled_plan(block_sizes, offers);
  plan.output_limit = output_limit;
  return decode(stream, plan);
}

DecodeRun decode_whole(const std::vector<uint8_t>& stream) { return decode(stream, codecs::extractor_plan()); }

}  // namespace huff_window_test
