// The header validity rule and the CRC-16.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "sfx/archive_format.h"
#include "sfx/crc16.h"

namespace {

sfx::EntryHeader header(uint8_t marker, uint8_t method, uint32_t compressed, uint32_t original) {
  sfx::EntryHeader h;
  std::memset(&h, 0, sizeof h);
  h.marker = marker;
  h.method = method;
  sfx::put_le32(h.compressed_size, compressed);
  sfx::put_le32(h.original_size, original);
  return h;
}

TEST(HeaderIsValid, BoundariesOfEveryTest) {
  struct Case {
    uint8_t marker, method;
    uint32_t compressed, original;
    bool valid;
  };
  const Case cases[] = {
      {0x1A, 2, 3, 3, true},
      {0x1B, 2, 3, 3, false},
      {0x1A, 11, 0, 0, true},
      {0x1A, 12, 0, 0, false},
      {0x1A, 255, 0, 0, false},
      {0x1A, 1, 0, 0, true},
      {0x1A, 9, 0, 0, true},
      {0x1A, 2, 2147483647u, 0, true},
      {0x1A, 2, 2147483648u, 0, false},
      {0x1A, 2, 0, 30081023u, true},
      {0x1A, 2, 0, 30081024u, false},
      {0x1A, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, true},  // the end marker: nothing else tested
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sfx::header_is_valid(header(c.marker, c.method, c.compressed, c.original)), c.valid)
        << int(c.marker) << " " << int(c.method) << " " << c.compressed << " " << c.original;
  }
}

// The CRC bit by bit, straight from the polynomial.
uint16_t bitwise_crc(uint16_t crc, const uint8_t* data, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
  }
  return crc;
}

std::vector<uint8_t> noise(size_t size) {
  std::vector<uint8_t> data(size);
  uint32_t seed = 12345;
  for (uint8_t& b : data) b = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
  return data;
}

TEST(Crc16, EveryTableEntryIsItsByteBitByBit) {
  for (unsigned i = 0; i < 256; ++i) {
    const auto byte = static_cast<uint8_t>(i);
    EXPECT_EQ(sfx::CRC16_TABLE[i], bitwise_crc(0, &byte, 1)) << i;
  }
}

TEST(Crc16, KnownValues) {
  const uint8_t one[] = {0x00, 0x01, 0xFF};
  EXPECT_EQ(sfx::crc16_update(0, 1, one), 0x0000);
  EXPECT_EQ(sfx::crc16_update(0, 1, one + 1), 0xC0C1);
  EXPECT_EQ(sfx::crc16_update(0, 1, one + 2), 0x4040);
  EXPECT_EQ(sfx::crc16_update(0x1234, 0, nullptr), 0x1234);
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(sfx::crc16_update(0, 3, abc), 0x9738);
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(sfx::crc16_update(0, 9, check), 0xBB3D);
}

// The update against the bit-wise rule at every length through several
// eight- and sixteen-byte groups and several turns of four and of sixteen
// blocks, at long lengths, and at every alignment.
TEST(Crc16, MatchesTheBitwiseRuleAtEveryLengthAndAlignment) {
  const std::vector<uint8_t> data = noise(65024 + 16);
  std::vector<size_t> counts = {4095, 4096, 4097, 65023, 65024};
  for (size_t count = 0; count <= 600; ++count) counts.push_back(count);
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t count : counts) {
      for (const uint16_t start : std::to_array<uint16_t>({0x0000, 0xFFFF, 0x8C3A})) {
        EXPECT_EQ(sfx::crc16_update(start, static_cast<uint16_t>(count), data.data() + offset),
                  bitwise_crc(start, data.data() + offset, count))
            << offset << " " << count << " " << start;
      }
    }
  }
}

TEST(Crc16, AnySplitGivesTheSameValue) {
  uint8_t data[1000];
  for (int i = 0; i < 1000; ++i) data[i] = static_cast<uint8_t>(i * 37 + (i >> 3));
  const uint16_t whole = sfx::crc16_update(0, 1000, data);
  for (const uint16_t split : std::to_array<uint16_t>({1, 7, 500, 999})) {
    const uint16_t first = sfx::crc16_update(0, split, data);
    EXPECT_EQ(sfx::crc16_update(first, static_cast<uint16_t>(1000 - split), data + split), whole) << split;
  }
}

// Buffers past one update's 65,535 bytes, ending on either side of a piece.
TEST(Crc16, OfABufferOfAnySize) {
  const std::vector<uint8_t> data = noise(3 * 0xFFFF + 1);
  for (size_t size : {size_t{0}, size_t{1}, size_t{0xFFFF}, size_t{0x10000}, 2 * size_t{0xFFFF} + 5, data.size()}) {
    EXPECT_EQ(sfx::crc16_of(data.data(), size), bitwise_crc(0, data.data(), size)) << size;
  }
}

}  // namespace
