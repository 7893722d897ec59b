#include <gtest/gtest.h>

#include <random>

#include "pack/kit/methods.h"
#include "sfx/archive_format.h"
#include "sfx/crc16.h"

namespace pack {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes random_bytes(size_t size) {
  std::mt19937 rng(7);
  Bytes bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

Bytes text_bytes(size_t size) {
  const std::string line = "the quick brown fox jumps over the lazy dog 0123456789\r\n";
  Bytes bytes;
  while (bytes.size() < size) bytes.insert(bytes.end(), line.begin(), line.end());
  bytes.resize(size);
  return bytes;
}

TEST(MethodChoice, AutoKeepsTheSmallest) {
  const Bytes noise = random_bytes(5000);
  const PackedData packed_noise = pack_data(noise, MethodRequest::AUTO);
  EXPECT_EQ(packed_noise.method, sfx::METHOD_STORED);
  EXPECT_EQ(packed_noise.bytes, noise);

  const Bytes text = text_bytes(20000);
  const PackedData packed_text = pack_data(text, MethodRequest::AUTO);
  ASSERT_EQ(packed_text.error, "");
  EXPECT_NE(packed_text.method, sfx::METHOD_STORED);
  for (MethodRequest other : {MethodRequest::LZW_RLE, MethodRequest::HUFF_WINDOW}) {
    EXPECT_LE(packed_text.bytes.size(), pack_data(text, other).bytes.size());
  }
  EXPECT_EQ(pack_data(Bytes{}, MethodRequest::AUTO).method, sfx::METHOD_STORED);
}

TEST(MethodChoice, ForcedMethodsExpandBackToTheData) {
  const struct {
    MethodRequest request;
    uint8_t method;
  } cases[] = {{MethodRequest::STORED, sfx::METHOD_STORED},
               {MethodRequest::LZW_RLE, sfx::METHOD_LZW_RLE},
               {MethodRequest::HUFF_WINDOW, sfx::METHOD_HUFF_WINDOW}};
  for (const Bytes& data : {text_bytes(70000), random_bytes(3000), Bytes{}}) {
    for (const auto& c : cases) {
      const PackedData packed = pack_data(data, c.request);
      ASSERT_EQ(packed.error, "");
      EXPECT_EQ(packed.method, c.method);
      sfx::EntryHeader header{};
      header.method = packed.method;
      sfx::put_le32(header.compressed_size, static_cast<uint32_t>(packed.bytes.size()));
      sfx::put_le32(header.original_size, static_cast<uint32_t>(data.size()));
      sfx::put_le16(header.crc, sfx::crc16_of(data.data(), data.size()));
      const Expansion expansion = expand_entry(header, packed.bytes);
      ASSERT_EQ(expansion.status, ExpansionStatus::EXPANDED);
      EXPECT_TRUE(expansion.crc_matches);
      EXPECT_EQ(expansion.bytes, data);
    }
  }
}

TEST(MethodChoice, StoredIsTheDataItselfNotACopy) {
  for (MethodRequest request : {MethodRequest::STORED, MethodRequest::AUTO}) {
    Bytes noise = random_bytes(5000);
    const Bytes expected = noise;
    const uint8_t* const buffer = noise.data();
    const PackedData packed = pack_data(std::move(noise), request);
    EXPECT_EQ(packed.method, sfx::METHOD_STORED);
    EXPECT_EQ(packed.bytes.data(), buffer);
    EXPECT_EQ(packed.bytes, expected);
  }
}

// The check of a stream compares the decoder's output with the data as it
// comes; every way the two may differ is caught.
TEST(MethodChoice, ExpandsToOnlyTheExactData) {
  const Bytes text = text_bytes(150000);  // more than two output buffers of the extractor
  Bytes changed_early = text;
  changed_early[10] ^= 1;
  Bytes changed_last = text;
  changed_last[text.size() - 1] ^= 1;
  Bytes longer = text;
  longer.push_back('x');
  const struct {
    const char* name;
    Bytes expected;
  } others[] = {{"changed early", changed_early},
                {"changed last", changed_last},
                {"one byte shorter", Bytes(text.begin(), text.end() - 1)},
                {"one byte longer", longer},
                {"empty", Bytes{}}};
  const struct {
    MethodRequest request;
    uint8_t method;
  } methods[] = {{MethodRequest::LZW_RLE, sfx::METHOD_LZW_RLE}, {MethodRequest::HUFF_WINDOW, sfx::METHOD_HUFF_WINDOW}};
  for (const auto& m : methods) {
    SCOPED_TRACE(static_cast<int>(m.method));
    const Bytes stream = pack_data(text, m.request).bytes;
    EXPECT_TRUE(expands_to(m.method, stream, text));
    for (const auto& other : others) EXPECT_FALSE(expands_to(m.method, stream, other.expected)) << other.name;
    EXPECT_FALSE(expands_to(m.method, Bytes(stream.begin(), stream.begin() + stream.size() / 2), text));
    EXPECT_FALSE(expands_to(sfx::METHOD_STORED, stream, text));
  }
  EXPECT_TRUE(expands_to(sfx::METHOD_STORED, text, text));
  EXPECT_FALSE(expands_to(sfx::METHOD_STORED, longer, text));
  EXPECT_FALSE(expands_to(12, text, text));
}

TEST(MethodChoice, MethodNames) {
  MethodRequest request = MethodRequest::STORED;
  EXPECT_TRUE(parse_method_request("auto", request));
  EXPECT_EQ(request, MethodRequest::AUTO);
  EXPECT_TRUE(parse_method_request("11", request));
  EXPECT_EQ(request, MethodRequest::HUFF_WINDOW);
  EXPECT_FALSE(parse_method_request("12", request));
}

}  // namespace
}  // namespace pack
