#include "lzw_rle_stepping.h"

#include <algorithm>
#include <memory>
#include <random>

#include "codecs/lzw_rle.h"

namespace lzw_rle_test {

Decoded decode_stream(const uint8_t* stream, size_t size, const StepPlan& plan, const StepObserver& observe) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[codecs::lzw_rle_state_size()]);
  std::fill_n(block.get(), codecs::lzw_rle_state_size(), plan.stale_fill);
  auto* state = reinterpret_cast<codecs::LzwRleState*>(block.get());
  codecs::lzw_rle_init(state);

  Decoded result;
  size_t read = 0;
  while (!result.complete && !result.stalled && result.bytes.size() < plan.output_limit) {
    size_t got = std::min<size_t>(plan.block_size(), size - read);
    size_t block_start = read;
    read += got;
    uint16_t final = got == 0 || read == size;
    size_t left = got;
    do {
      std::unique_ptr<uint8_t[]> input(new uint8_t[left]);
      std::copy_n(stream + block_start + (got - left), left, input.get());
      uint16_t space = plan.step_space();
      std::unique_ptr<uint8_t[]> output(new uint8_t[space]);
      uint16_t consumed = static_cast<uint16_t>(left);
      uint16_t produced = space;
      result.complete = codecs::lzw_rle_step(input.get(), &consumed, output.get(), &produced, state, final);
      ++result.steps;
      result.bytes.insert(result.bytes.end(), output.get(), output.get() + produced);
      left -= consumed;
      if (observe) observe(*state);
      result.stalled = !result.complete && consumed == 0 && produced == 0;
    } while (left != 0 && !result.complete && !result.stalled && result.bytes.size() < plan.output_limit);
  }
  return result;
}

Decoded decode_stream(const std::vector<uint8_t>& stream, const StepPlan& plan, const StepObserver& observe) {
  return decode_stream(stream.data(), stream.size(), plan, observe);
}

StepPlan fixed_plan(uint16_t block_size, uint16_t step_space) {
  StepPlan plan;
  plan.block_size = [block_size] { return block_size; };
  plan.step_space = [step_space] { return step_space; };
  return plan;
}

StepPlan random_plan(uint32_t seed, uint16_t max_block_size, uint16_t max_step_space) {
  auto random = std::make_shared<std::mt19937>(seed);
  StepPlan plan;
  plan.block_size = [random, max_block_size] {
    return std::uniform_int_distribution<uint16_t>(1, max_block_size)(*random);
  };
  plan.step_space = [random, max_step_space] {
    return std::uniform_int_distribution<uint16_t>(1, max_step_space)(*random);
  };
  return plan;
}

std::vector<NamedPlan> split_plans() {
  return {
      {"blocks of 65024, space 4096", fixed_plan(65024, 4096)},
      {"one input byte per block", fixed_plan(1, 4096)},
      {"one output byte per step", fixed_plan(65024, 1)},
      {"one byte each", fixed_plan(1, 1)},
      {"random small splits", random_plan(7, 5, 9)},
      {"random large splits", random_plan(11, 3000, 4096)},
  };
}

}  // namespace lzw_rle_test
