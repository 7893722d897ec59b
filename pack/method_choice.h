// Compresses one file's data with the method asked for, or with whichever of
// stored, method 10 and method 11 gives the smallest result.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "codecs/encoders/encoders.h"

namespace pack {

enum class MethodRequest { AUTO, STORED, LZW_RLE, HUFF_WINDOW };

// "auto", "stored", "10" or "11"; false for anything else.
bool parse_method_request(const std::string& text, MethodRequest& request);

struct PackedData {
  uint8_t method;
  std::vector<uint8_t> bytes;
  std::string error;  // set when the method asked for does not expand back to the data
  std::vector<std::string> warnings;  // candidates of AUTO left out for the same reason
};

// Every compressed candidate is expanded again with the extractor's decoder
// and kept only when it gives back the data exactly: a method asked for by
// name fails, AUTO leaves the candidate out with a warning.
// `effort` is handed to the method 11 encoder. `data` becomes the bytes of
// a stored result rather than being copied.
PackedData pack_data(std::vector<uint8_t> data, MethodRequest request,
                     codecs::Effort effort = codecs::Effort::NORMAL);

}  // namespace pack
