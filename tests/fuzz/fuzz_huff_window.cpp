// Fuzz target: the method 11 decoder on any bytes, whole and split (same
// output, no stall, no access outside the state, the input and the offer).
// The encoder's round trip has a fuzzer of its own (fuzz_encoders.cpp).
#include <cstdlib>

#include "huff_window_decode_driver.h"

namespace {

constexpr size_t OUTPUT_LIMIT = 1 << 20;

bool same_prefix(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t common = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < common; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  using huff_window_test::decode_in_steps;
  // The first byte picks the split: blocks of 1 to 15 bytes with empty steps between, and the offer.
  const uint8_t control = data[0];
  const std::vector<uint8_t> stream(data + 1, data + size);
  const size_t block = control & 0x0F;
  const uint16_t offer = static_cast<uint16_t>(61 + (control >> 4) * 269);

  const auto whole = decode_in_steps(stream, {65024}, {4096}, OUTPUT_LIMIT);
  const auto split = decode_in_steps(stream, {block == 0 ? 65024 : block, 0}, {offer}, OUTPUT_LIMIT);
  if (whole.stalled || split.stalled) std::abort();
  if (!same_prefix(whole.output, split.output)) std::abort();
  if (whole.done && split.done && whole.output.size() != split.output.size()) std::abort();
  return 0;
}
