#include "pack/method_choice.h"

#include <utility>

#include "codecs/encoders/encoders.h"
#include "pack/entry_expansion.h"
#include "sfx/archive_format.h"

namespace pack {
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
