#include "pack/kit/methods.h"

#include <algorithm>
#include <utility>

#include "codecs/encoders/encoders.h"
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

namespace {

std::vector<uint8_t> encode(uint8_t method, std::span<const uint8_t> data, codecs::Effort effort) {
  if (method == sfx::METHOD_LZW_RLE) return codecs::lzw_rle_encode(data.data(), data.size());
  return codecs::huff_window_encode(data.data(), data.size(), effort);
}

PackedData packed_with(uint8_t method, std::span<const uint8_t> data, codecs::Effort effort) {
  std::vector<uint8_t> stream = encode(method, data, effort);
  if (!expands_to(method, stream, data)) {
    return {method, {}, "method " + std::to_string(method) + " produced a stream that does not expand to the file", {}};
  }
  return {method, std::move(stream), {}, {}};
}

}  // namespace

bool parse_method_request(const std::string& text, MethodRequest& request) {
  if (text == "auto") request = MethodRequest::AUTO;
  else if (text == "stored") request = MethodRequest::STORED;
  else if (text == "10") request = MethodRequest::LZW_RLE;
  else if (text == "11") request = MethodRequest::HUFF_WINDOW;
  else return false;
  return true;
}

PackedData pack_data(std::vector<uint8_t> data, MethodRequest request, codecs::Effort effort) {
  switch (request) {
    case MethodRequest::STORED:
      return {sfx::METHOD_STORED, std::move(data), {}, {}};
    case MethodRequest::LZW_RLE:
      return packed_with(sfx::METHOD_LZW_RLE, data, effort);
    case MethodRequest::HUFF_WINDOW:
      return packed_with(sfx::METHOD_HUFF_WINDOW, data, effort);
    case MethodRequest::AUTO:
      break;
  }
  // Stored stays the data itself until the end; a stream is dropped as soon
  // as it loses, so that at most two are held at once.
  PackedData best{sfx::METHOD_STORED, {}, {}, {}};
  size_t best_size = data.size();
  for (uint8_t method : {sfx::METHOD_LZW_RLE, sfx::METHOD_HUFF_WINDOW}) {
    PackedData candidate = packed_with(method, data, effort);
    if (!candidate.error.empty()) {
      best.warnings.push_back(candidate.error + "; not used");
    } else if (candidate.bytes.size() < best_size) {
      best_size = candidate.bytes.size();
      candidate.warnings = std::move(best.warnings);
      best = std::move(candidate);
    }
  }
  if (best.method == sfx::METHOD_STORED) best.bytes = std::move(data);
  return best;
}

}  // namespace pack
