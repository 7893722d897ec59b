// The one read-decode-write loop of an entry's data, which the extractor
// and meldor-pack both run, on a decoder that breaks the step contract: a
// step that neither consumes nor produces ends the entry, and the CRC of
// what came before it decides.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sfx/archive_format.h"
#include "sfx/crc16.h"
#include "sfx/expand.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

// A decoder that copies one input byte to the output per step until it has
// copied `stall_after`, then does nothing at all whatever it is offered.
class StallingChannel {
 public:
  StallingChannel(const Bytes& data, size_t stall_after) : data_(data), stall_after_(stall_after) {}

  uint8_t* input_buffer() { return input_; }
  uint16_t input_size() const { return sizeof input_; }
  uint8_t* output_buffer() { return output_; }
  uint16_t output_size() const { return sizeof output_; }
  uint16_t read(uint8_t* to, uint16_t count) {
    uint16_t got = 0;
    while (got < count && read_ < data_.size()) to[got++] = data_[read_++];
    return got;
  }
  bool write(const uint8_t* from, uint16_t count) {
    written.insert(written.end(), from, from + count);
    return true;
  }
  void start_decoder() { started = true; }
  uint16_t decoder_step(const uint8_t* input, uint16_t* input_count, uint8_t* output, uint16_t* output_count,
                        uint16_t) {
    ++steps;
    if (copied_ == stall_after_ || *input_count == 0) {
      *input_count = *output_count = 0;
      return codecs::STEP_MORE;
    }
    *output = *input;
    *input_count = *output_count = 1;
    ++copied_;
    return codecs::STEP_MORE;
  }
  void progress(uint32_t, uint32_t done) { progress_done = done; }
  void progress_end() {}
  uint8_t finish(bool crc_matches, const uint8_t* rest, uint16_t count) {
    finished = true;
    matched = crc_matches;
    written.insert(written.end(), rest, rest + count);
    return crc_matches;
  }

  Bytes written;
  bool started = false;
  bool finished = false;
  bool matched = false;
  size_t steps = 0;
  uint32_t progress_done = 0;

 private:
  const Bytes& data_;
  size_t read_ = 0;
  size_t stall_after_;
  size_t copied_ = 0;
  uint8_t input_[2048];
  uint8_t output_[1024];  // flushed several times before a late stall
};

EntryHeader header_for(const Bytes& data, const Bytes& claimed_output) {
  EntryHeader header{};
  header.marker = ENTRY_MARKER;
  header.method = METHOD_LZW_RLE;
  put_le32(header.compressed_size, static_cast<uint32_t>(data.size()));
  put_le32(header.original_size, static_cast<uint32_t>(claimed_output.size()));
  put_le16(header.crc, crc16_of(claimed_output.data(), claimed_output.size()));
  return header;
}

TEST(ExpandLoop, AStallEndsTheEntryAndTheCrcDecides) {
  Bytes data(5000);
  for (size_t at = 0; at < data.size(); ++at) data[at] = static_cast<uint8_t>(at * 7 + at / 256);
  const struct Case {
    const char* what;
    size_t stall_after;     // bytes copied before the decoder stalls
    size_t claimed;         // the header's CRC and size are those of the data's first bytes
    uint8_t result;
  } cases[] = {
      {"at the first step, nothing claimed", 0, 0, 1},
      {"at the first step, data claimed", 0, 10, 0},
      {"after output the header's CRC covers", 3000, 3000, 1},
      {"after less output than the header's CRC covers", 3000, 5000, 0},
      {"with the whole data copied but no end", 5000, 5000, 1},
  };
  for (const Case& c : cases) {
    const Bytes claimed(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.claimed));
    StallingChannel channel(data, c.stall_after);
    EXPECT_EQ(expand_data(channel, header_for(data, claimed)), c.result) << c.what;
    EXPECT_TRUE(channel.started && channel.finished) << c.what;
    EXPECT_EQ(channel.matched, c.result == 1) << c.what;
    // One step more than the bytes copied: the stalled one, which ends the entry.
    EXPECT_EQ(channel.steps, c.stall_after + 1) << c.what;
    EXPECT_EQ(channel.written, Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.stall_after)))
        << c.what;
    EXPECT_EQ(channel.progress_done, c.stall_after) << c.what;
  }
}

}  // namespace
}  // namespace sfx
