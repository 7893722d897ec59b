/*
 * Expands entries in memory and packs file data, using one expansion loop for both.
 * sfx::expand_data() drives a channel that pulls compressed bytes from a reader and pushes each
 * piece of output to a callback, which either collects it (expand_entry) or compares it with the
 * original (expands_to). pack_data() encodes, then has the stream expanded and compared before it
 * accepts it. The state of an expansion lives in its channel, reader and callback, so calls share
 * nothing through this code.
 */
#include "pack/kit/methods.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "codecs/decoder_block.h"
#include "codecs/encoders/encoders.h"
#include "codecs/huff_window/huff_window.h"
#include "codecs/lzw_rle/lzw_rle.h"
#include "sfx/archive_format.h"
#include "sfx/crc16.h"
#include "sfx/expand.h"
#include "sfx/start_up.h"

namespace pack {

namespace {

bool has_decoder(uint8_t method) { return method == sfx::METHOD_LZW_RLE || method == sfx::METHOD_HUFF_WINDOW; }

// The extractor's loop over memory: the entry's data read from a span, each
// piece of output handed to `take`, which returns false to end the entry.
template <class Take>
class MemoryChannel {
 public:
  // `data` and `take` are kept by reference and have to outlive the channel. Stored entries run no
  // decoder, so their state block is empty.
  MemoryChannel(uint8_t method, const DataReader& data, Take& take)
      : method_(method),
        data_(data),
        take_(take),
        input_(std::make_unique<uint8_t[]>(BUFFER_SIZE)),
        output_(std::make_unique<uint8_t[]>(BUFFER_SIZE)),
        state_(std::make_unique<uint8_t[]>(has_decoder(method) ? codecs::decoder_block_size() : 0)) {}

  uint8_t* input_buffer() { return input_.get(); }
  uint16_t input_size() const { return BUFFER_SIZE; }
  uint8_t* output_buffer() { return output_.get(); }
  uint16_t output_size() const { return BUFFER_SIZE; }
  uint16_t read(uint8_t* to, uint16_t count) { return static_cast<uint16_t>(data_(to, count)); }
  bool write(const uint8_t* from, uint16_t count) { return take_(from, count); }
  // Any method but 10 is taken for 11 here and in decoder_step(), so callers have to turn other
  // methods away before they start an expansion.
  void start_decoder() {
    if (method_ == sfx::METHOD_LZW_RLE) codecs::lzw_rle_init(lzw_rle_state());
    else codecs::huff_window_init(huff_window_state());
  }
  uint16_t decoder_step(const uint8_t* input, uint16_t* input_count, uint8_t* output, uint16_t* output_count,
                        uint16_t final) {
    if (method_ == sfx::METHOD_LZW_RLE) {
      return codecs::lzw_rle_step(input, input_count, output, output_count, lzw_rle_state(), final);
    }
    return codecs::huff_window_step(input, input_count, output, output_count, huff_window_state(), final);
  }
  void progress(uint32_t, uint32_t) {}
  void progress_end() {}
  // The rest is taken whatever the CRC, for what was expanded of a damaged entry.
  uint8_t finish(bool crc_matches, const uint8_t* rest, uint16_t count) {
    crc_matches_ = crc_matches;
    return take_(rest, count);
  }

  bool crc_matches() const { return crc_matches_; }

 private:
  // Both buffers as the extractor allocates them when memory is plentiful.
  static constexpr uint16_t BUFFER_SIZE = sfx::BUFFER_MAX_PARAGRAPHS * 16;

  // The state block is the extractor's, one size for both decoders.
  codecs::LzwRleState* lzw_rle_state() { return reinterpret_cast<codecs::LzwRleState*>(state_.get()); }
  codecs::HuffWindowState* huff_window_state() { return reinterpret_cast<codecs::HuffWindowState*>(state_.get()); }

  uint8_t method_;
  const DataReader& data_;
  Take& take_;
  std::unique_ptr<uint8_t[]> input_;
  std::unique_ptr<uint8_t[]> output_;
  std::unique_ptr<uint8_t[]> state_;
  bool crc_matches_ = false;
};

// Reads `data` from its start.
DataReader reader_of(std::span<const uint8_t> data) {
  // The lambda keeps its own position but only a view of the bytes, which have to stay alive while
  // it is used. At the end it returns 0.
  return [data, done = size_t{0}](uint8_t* to, size_t count) mutable {
    const size_t got = std::min(count, data.size() - done);
    std::copy_n(data.data() + done, got, to);
    done += got;
    return got;
  };
}

}  // namespace

Expansion expand_entry(const sfx::EntryHeader& header, std::span<const uint8_t> data) {
  return expand_entry(header, reader_of(data), data.size());
}

Expansion expand_entry(const sfx::EntryHeader& header, const DataReader& read, size_t data_size) {
  if (header.method != sfx::METHOD_STORED && !has_decoder(header.method)) return {ExpansionStatus::UNSUPPORTED, {}, false};
  const uint32_t size_limit = sfx::le32(header.original_size);
  // The room the header claims, in one allocation, but never more than an
  // entry may hold, nor for stored data more than there is.
  std::vector<uint8_t> bytes;
  bytes.reserve(std::min<size_t>({size_limit, sfx::MAX_ORIGINAL_SIZE,
                                  header.method == sfx::METHOD_STORED ? data_size : SIZE_MAX}));
  bool too_long = false;
  auto take = [&](const uint8_t* piece, uint16_t size) {
    // Comparing with the room left cannot wrap, because `bytes` never grows past the limit. With a
    // limit of 100 and 90 bytes held, a piece of 20 is more than the 10 left: none of it is added
    // and the expansion is told to end.
    too_long = size > size_limit - bytes.size();
    if (!too_long) bytes.insert(bytes.end(), piece, piece + size);
    return !too_long;
  };
  MemoryChannel channel(header.method, read, take);
  // The return value is not needed: `too_long` and the channel's CRC result tell the outcome.
  sfx::expand_data(channel, header);
  if (too_long) return {ExpansionStatus::TOO_LONG, {}, false};
  // Output shorter than the header's original size, or with a wrong CRC, still counts as expanded;
  // the caller has to look at the size and `crc_matches`.
  return {ExpansionStatus::EXPANDED, std::move(bytes), channel.crc_matches()};
}

bool expands_to(uint8_t method, std::span<const uint8_t> compressed, std::span<const uint8_t> expected) {
  if (method != sfx::METHOD_STORED && !has_decoder(method)) return false;
  // The header's size fields have 32 bits, so larger data could not be described by it.
  if (compressed.size() > UINT32_MAX || expected.size() > UINT32_MAX) return false;
  // The header the entry would get.
  sfx::EntryHeader header{};
  header.marker = sfx::ENTRY_MARKER;
  header.method = method;
  sfx::put_le32(header.compressed_size, static_cast<uint32_t>(compressed.size()));
  sfx::put_le32(header.original_size, static_cast<uint32_t>(expected.size()));
  sfx::put_le16(header.crc, sfx::crc16_of(expected.data(), expected.size()));
  size_t compared = 0;
  auto take = [&](const uint8_t* piece, uint16_t size) {
    // The size is tested first, so that the comparison never reads past the end of `expected`.
    if (size > expected.size() - compared || !std::equal(piece, piece + size, expected.data() + compared)) return false;
    compared += size;
    return true;
  };
  // Held in a named variable because the channel keeps only a reference to it.
  const DataReader read = reader_of(compressed);
  MemoryChannel channel(method, read, take);
  // The last test catches a stream that ends early: 60 correct bytes out of 100 pass each
  // comparison above but leave `compared` at 60.
  return sfx::expand_data(channel, header) && channel.crc_matches() && compared == expected.size();
}

namespace {

std::vector<uint8_t> encode(uint8_t method, std::span<const uint8_t> data, codecs::Effort effort) {
  if (method == sfx::METHOD_LZW_RLE) return codecs::lzw_rle_encode(data.data(), data.size());
  return codecs::huff_window_encode(data.data(), data.size(), effort);
}

PackedData packed_with(uint8_t method, std::span<const uint8_t> data, codecs::Effort effort) {
  std::vector<uint8_t> stream = encode(method, data, effort);
  // A failed stream is dropped here and the result carries no bytes, so callers have to look at
  // `error` before they use them.
  if (!expands_to(method, stream, data)) {
    return {method, {}, "method " + std::to_string(method) + " produced a stream that does not expand to the file", {}};
  }
  return {method, std::move(stream), {}, {}};
}

}  // namespace

// `request` keeps its value when the text is not known. The match is exact, so "AUTO" is refused.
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
  // A candidate has to be strictly smaller, so a tie goes to the earlier one: stored, then 10,
  // then 11. For 1,000 bytes, a method 10 stream of 1,000 loses and a method 11 stream of 900
  // wins. An empty file stays stored.
  size_t best_size = data.size();
  for (uint8_t method : {sfx::METHOD_LZW_RLE, sfx::METHOD_HUFF_WINDOW}) {
    PackedData candidate = packed_with(method, data, effort);
    if (!candidate.error.empty()) {
      best.warnings.push_back(candidate.error + "; not used");
    } else if (candidate.bytes.size() < best_size) {
      best_size = candidate.bytes.size();
      // Moved over before `best` is replaced, or a warning about method 10 would be lost when
      // method 11 wins.
      candidate.warnings = std::move(best.warnings);
      best = std::move(candidate);
    }
  }
  // `data` can be given away only now, since both candidates were made from it and checked against
  // it.
  if (best.method == sfx::METHOD_STORED) best.bytes = std::move(data);
  return best;
}

}  // namespace pack
