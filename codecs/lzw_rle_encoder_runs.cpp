#include "codecs/lzw_rle_encoder_runs.h"

#include "codecs/lzw_rle.h"

namespace codecs {
namespace {

// The most copies one escape can ask for: the count byte 255.
constexpr size_t MAX_RUN_COPIES = 254;
// Fewer copies than this are cheaper as plain bytes.
constexpr size_t MIN_RUN_COPIES = 3;

}  // namespace

std::vector<uint8_t> lzw_rle_encode_runs(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size + size / 8);
  size_t i = 0;
  while (i < size) {
    uint8_t byte = data[i];
    size_t run = 1;
    while (i + run < size && data[i + run] == byte) ++run;
    i += run;
    if (byte == LZW_ESCAPE) {
      // An escaped 0x90 does not become the byte that runs repeat.
      for (; run > 0; --run) {
        out.push_back(LZW_ESCAPE);
        out.push_back(0);
      }
      continue;
    }
    out.push_back(byte);
    size_t copies = run - 1;
    while (copies >= MIN_RUN_COPIES) {
      size_t taken = copies < MAX_RUN_COPIES ? copies : MAX_RUN_COPIES;
      out.push_back(LZW_ESCAPE);
      out.push_back(static_cast<uint8_t>(taken + 1));
      copies -= taken;
    }
    out.insert(out.end(), copies, byte);
  }
  return out;
}

}  // namespace codecs
