// The compression methods as meldor-pack uses them: an entry's data
// expanded by the extractor's own decoders, and a file's data packed with
// the method asked for or the smallest, checked by expanding it again.
#pragma once

#include <stdint.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "codecs/encoders/encoders.h"
#include "sfx/archive_format.h"

namespace pack {

// An entry's data expanded in memory by the extractor's own loop
// (sfx/expand.h): the same reads, decoder steps, stop rule and CRC, over
// buffers of the sizes the extractor has when memory is plentiful.

enum class ExpansionStatus {
  EXPANDED,     // `bytes` holds the output, `crc_matches` says whether the header's CRC is its CRC
  UNSUPPORTED,  // a method other than stored, 10 or 11
  TOO_LONG,     // the data expands to more than the header's original size
};

struct Expansion {
  ExpansionStatus status;
  std::vector<uint8_t> bytes;
  bool crc_matches;
};

// The data of the entry `header` describes (cut short when the file ends
// early). Stops once the output passes the header's original size, so that
// no data can make it hold more.
Expansion expand_entry(const sfx::EntryHeader& header, std::span<const uint8_t> data);
// The same with the data read in order as the expansion takes it, in
// pieces of the extractor's buffer: `read` gives up to `count` bytes of it,
// fewer only at its end; `data_size` bytes in all.
using DataReader = std::function<size_t(uint8_t* to, size_t count)>;
Expansion expand_entry(const sfx::EntryHeader& header, const DataReader& read, size_t data_size);

// True when `compressed` expands with `method` to exactly `expected`, as the
// extractor expands an entry that holds it. The output is compared piece by
// piece as it comes, so no copy of it is made, and the expansion stops as
// soon as it differs.
bool expands_to(uint8_t method, std::span<const uint8_t> compressed, std::span<const uint8_t> expected);

// Compresses one file's data with the method asked for, or with whichever of
// stored, method 10 and method 11 gives the smallest result.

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
