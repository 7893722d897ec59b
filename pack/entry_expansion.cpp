#include "pack/entry_expansion.h"

#include "codecs/host/step_driver.h"
#include "sfx/archive_format.h"
#include "sfx/crc16.h"

namespace pack {
namespace {

constexpr size_t OUTPUT_LIMIT = 2 * static_cast<size_t>(sfx::MAX_ORIGINAL_SIZE);

uint16_t crc_of(std::span<const uint8_t> bytes) { return sfx::crc16_of(bytes.data(), bytes.size()); }

// A decoder's run, fed as the extractor feeds it: a fault when it stalls or
// produces far more than any entry may hold.
Expansion expansion_of(codecs::StepRun run) {
  if (!run.done) return {ExpansionStatus::DECODER_FAULT, {}, 0};
  const uint16_t crc = crc_of(run.output);
  return {ExpansionStatus::EXPANDED, std::move(run.output), crc};
}

// The extractor's sizes, in place, for speed.
codecs::StepPlan checking_plan() {
  codecs::StepPlan plan = codecs::extractor_plan();
  plan.exact_buffers = false;
  plan.output_limit = OUTPUT_LIMIT;
  return plan;
}

}  // namespace

Expansion expand_entry(uint8_t method, std::span<const uint8_t> compressed) {
  switch (method) {
    case sfx::METHOD_STORED:
      return {ExpansionStatus::EXPANDED, {compressed.begin(), compressed.end()}, crc_of(compressed)};
    case sfx::METHOD_LZW_RLE:
      return expansion_of(codecs::run_lzw_rle(compressed, checking_plan()));
    case sfx::METHOD_HUFF_WINDOW:
      return expansion_of(codecs::run_huff_window(compressed, checking_plan()));
    default:
      return {ExpansionStatus::UNSUPPORTED, {}, 0};
  }
}

}  // namespace pack
