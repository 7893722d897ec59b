#include "pack/entry_expansion.h"

#include <algorithm>

#include "codecs/host/step_driver.h"
#include "sfx/archive_format.h"
#include "sfx/crc16.h"

namespace pack {
namespace {

uint16_t crc_of(std::span<const uint8_t> bytes) { return sfx::crc16_of(bytes.data(), bytes.size()); }

// The extractor's sizes, in place, for speed, stopped once the output
// passes `output_limit`.
codecs::StepPlan checking_plan(size_t output_limit) {
  codecs::StepPlan plan = codecs::extractor_plan();
  plan.exact_buffers = false;
  plan.output_limit = output_limit;
  return plan;
}

// The decoder of a compressing method run on `compressed`, fed as the
// extractor feeds it; false for a method without a decoder.
bool decode(uint8_t method, std::span<const uint8_t> compressed, const codecs::StepPlan& plan, codecs::StepRun& run) {
  if (method == sfx::METHOD_LZW_RLE) run = codecs::run_lzw_rle(compressed, plan);
  else if (method == sfx::METHOD_HUFF_WINDOW) run = codecs::run_huff_window(compressed, plan);
  else return false;
  return true;
}

}  // namespace

Expansion expand_entry(uint8_t method, std::span<const uint8_t> compressed, uint32_t size_limit) {
  if (method == sfx::METHOD_STORED) {
    if (compressed.size() > size_limit) return {ExpansionStatus::TOO_LONG, {}, 0};
    return {ExpansionStatus::EXPANDED, {compressed.begin(), compressed.end()}, crc_of(compressed)};
  }
  codecs::StepRun run;
  if (!decode(method, compressed, checking_plan(size_limit), run)) return {ExpansionStatus::UNSUPPORTED, {}, 0};
  if (run.produced > size_limit) return {ExpansionStatus::TOO_LONG, {}, 0};
  if (!run.done) return {ExpansionStatus::DECODER_FAULT, {}, 0};
  const uint16_t crc = crc_of(run.output);
  return {ExpansionStatus::EXPANDED, std::move(run.output), crc};
}

bool expands_to(uint8_t method, std::span<const uint8_t> compressed, std::span<const uint8_t> expected) {
  if (method == sfx::METHOD_STORED) return std::ranges::equal(compressed, expected);
  codecs::StepPlan plan = checking_plan(expected.size());  // a decoder that writes more is stopped at once
  size_t compared = 0;
  bool same = true;
  plan.sink = [&](const uint8_t* piece, size_t size) {
    same = same && size <= expected.size() - compared && std::equal(piece, piece + size, expected.data() + compared);
    if (same) compared += size;
  };
  codecs::StepRun run;
  return decode(method, compressed, plan, run) && run.done && same && compared == expected.size();
}

}  // namespace pack
