// CRC-16: the table, and the update by table lookups. The DOS program keeps
// to one lookup per byte (the 512-byte table is all it can spare) in a loop of
// its own; the host folds eight bytes at a time through seven more tables
// derived from it, and on x86 processors that multiply without carries,
// sixteen bytes at a time, four blocks at once, by that first, or sixteen
// blocks at once where the multiplication takes 64-byte vectors.
#include "sfx/crc16.h"

// The carry-less fold is built wherever the compiler targets x86, whatever
// the build machine has; the running processor is asked before it is taken.
#if !defined(MELDOR_DOS16) && (defined(__x86_64__) || defined(__i386__))
#define CRC16_FOLDS 1
#endif

namespace sfx {

#if defined(MELDOR_DOS16)
uint16_t CRC16_TABLE[256];

namespace {

[[gnu::constructor]] void fill_crc16_table() {
  for (uint16_t i = 0; i < 256; ++i) {
    uint16_t entry = i;
    for (uint16_t bit = 0; bit < 8; ++bit) {
      entry = (entry & 1) ? static_cast<uint16_t>((entry >> 1) ^ 0xA001) : static_cast<uint16_t>(entry >> 1);
    }
    CRC16_TABLE[i] = entry;
  }
}

}  // namespace
#else
constexpr uint16_t CRC16_TABLE[256] = {
    0x0000, 0xC0C1, 0xC181, 0x0140, 0xC301, 0x03C0, 0x0280, 0xC241,
    0xC601, 0x06C0, 0x0780, 0xC741, 0x0500, 0xC5C1, 0xC481, 0x0440,
    0xCC01, 0x0CC0, 0x0D80, 0xCD41, 0x0F00, 0xCFC1, 0xCE81, 0x0E40,
    0x0A00, 0xCAC1, 0xCB81, 0x0B40, 0xC901, 0x09C0, 0x0880, 0xC841,
    0xD801, 0x18C0, 0x1980, 0xD941, 0x1B00, 0xDBC1, 0xDA81, 0x1A40,
    0x1E00, 0xDEC1, 0xDF81, 0x1F40, 0xDD01, 0x1DC0, 0x1C80, 0xDC41,
    0x1400, 0xD4C1, 0xD581, 0x1540, 0xD701, 0x17C0, 0x1680, 0xD641,
    0xD201, 0x12C0, 0x1380, 0xD341, 0x1100, 0xD1C1, 0xD081, 0x1040,
    0xF001, 0x30C0, 0x3180, 0xF141, 0x3300, 0xF3C1, 0xF281, 0x3240,
    0x3600, 0xF6C1, 0xF781, 0x3740, 0xF501, 0x35C0, 0x3480, 0xF441,
    0x3C00, 0xFCC1, 0xFD81, 0x3D40, 0xFF01, 0x3FC0, 0x3E80, 0xFE41,
    0xFA01, 0x3AC0, 0x3B80, 0xFB41, 0x3900, 0xF9C1, 0xF881, 0x3840,
    0x2800, 0xE8C1, 0xE981, 0x2940, 0xEB01, 0x2BC0, 0x2A80, 0xEA41,
    0xEE01, 0x2EC0, 0x2F80, 0xEF41, 0x2D00, 0xEDC1, 0xEC81, 0x2C40,
    0xE401, 0x24C0, 0x2580, 0xE541, 0x2700, 0xE7C1, 0xE681, 0x2640,
    0x2200, 0xE2C1, 0xE381, 0x2340, 0xE101, 0x21C0, 0x2080, 0xE041,
    0xA001, 0x60C0, 0x6180, 0xA141, 0x6300, 0xA3C1, 0xA281, 0x6240,
    0x6600, 0xA6C1, 0xA781, 0x6740, 0xA501, 0x65C0, 0x6480, 0xA441,
    0x6C00, 0xACC1, 0xAD81, 0x6D40, 0xAF01, 0x6FC0, 0x6E80, 0xAE41,
    0xAA01, 0x6AC0, 0x6B80, 0xAB41, 0x6900, 0xA9C1, 0xA881, 0x6840,
    0x7800, 0xB8C1, 0xB981, 0x7940, 0xBB01, 0x7BC0, 0x7A80, 0xBA41,
    0xBE01, 0x7EC0, 0x7F80, 0xBF41, 0x7D00, 0xBDC1, 0xBC81, 0x7C40,
    0xB401, 0x74C0, 0x7580, 0xB541, 0x7700, 0xB7C1, 0xB681, 0x7640,
    0x7200, 0xB2C1, 0xB381, 0x7340, 0xB101, 0x71C0, 0x7080, 0xB041,
    0x5000, 0x90C1, 0x9181, 0x5140, 0x9301, 0x53C0, 0x5280, 0x9241,
    0x9601, 0x56C0, 0x5780, 0x9741, 0x5500, 0x95C1, 0x9481, 0x5440,
    0x9C01, 0x5CC0, 0x5D80, 0x9D41, 0x5F00, 0x9FC1, 0x9E81, 0x5E40,
    0x5A00, 0x9AC1, 0x9B81, 0x5B40, 0x9901, 0x59C0, 0x5880, 0x9841,
    0x8801, 0x48C0, 0x4980, 0x8941, 0x4B00, 0x8BC1, 0x8A81, 0x4A40,
    0x4E00, 0x8EC1, 0x8F81, 0x4F40, 0x8D01, 0x4DC0, 0x4C80, 0x8C41,
    0x4400, 0x84C1, 0x8581, 0x4540, 0x8701, 0x47C0, 0x4680, 0x8641,
    0x8201, 0x42C0, 0x4380, 0x8341, 0x4100, 0x81C1, 0x8081, 0x4040,
};
#endif

namespace {

#if !defined(MELDOR_DOS16)
constexpr uint16_t crc16_byte(uint16_t crc, uint8_t byte) {
  return static_cast<uint16_t>((crc >> 8) ^ CRC16_TABLE[(crc ^ byte) & 0xFF]);
}

constexpr uint16_t SLICES = 8;

// Slice k gives the CRC change of a byte followed by k zero bytes.
struct SlicedTables {
  uint16_t slice[SLICES][256];
};

constexpr SlicedTables make_sliced_tables() {
  SlicedTables tables{};
  for (uint16_t i = 0; i < 256; ++i) tables.slice[0][i] = CRC16_TABLE[i];
  for (uint16_t k = 1; k < SLICES; ++k) {
    for (uint16_t i = 0; i < 256; ++i) tables.slice[k][i] = crc16_byte(tables.slice[k - 1][i], 0);
  }
  return tables;
}

constexpr SlicedTables SLICED = make_sliced_tables();

// Eight bytes at once: the CRC meets the first two, and each byte then
// passes through the bytes that follow it in the group.
inline uint16_t crc16_eight(uint16_t crc, const uint8_t* p) {
  const uint32_t low = static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
  const uint32_t high = static_cast<uint32_t>(p[4] | p[5] << 8 | p[6] << 16) | static_cast<uint32_t>(p[7]) << 24;
  const uint32_t x = low ^ crc;
  return static_cast<uint16_t>(SLICED.slice[7][x & 0xFF] ^ SLICED.slice[6][(x >> 8) & 0xFF] ^
                               SLICED.slice[5][(x >> 16) & 0xFF] ^ SLICED.slice[4][x >> 24] ^
                               SLICED.slice[3][high & 0xFF] ^ SLICED.slice[2][(high >> 8) & 0xFF] ^
                               SLICED.slice[1][(high >> 16) & 0xFF] ^ SLICED.slice[0][high >> 24]);
}
#endif

#if defined(CRC16_FOLDS)
// Sixteen bytes of data as polynomial R: bit j of the block is the
// coefficient of x^(127 - j), so the first byte holds the highest terms. The
// CRC of a message depends only on the message modulo P = x^16 + x^15 + x^2
// + 1, so a block followed by the next one, R x^128 + N, may be replaced by
// anything equal to it modulo P that fits in 128 bits. With R's halves L and
// H (L first), that is L (x^192 mod P) + H (x^128 mod P) + N. A carry-less
// product of two halves in this order gives x times the product of their
// polynomials, so the factors are x^191 and x^127 modulo P.
using Lanes = long long __attribute__((vector_size(16)));

// x^n mod P, the coefficient of x^d in bit d.
constexpr uint32_t x_power_mod(uint32_t n) {
  uint32_t rest = 1;
  for (; n != 0; --n) {
    rest <<= 1;
    if (rest & 0x10000) rest ^= 0x18005;
  }
  return rest;
}

// A polynomial below x^16 as a half block: the coefficient of x^d in bit 63 - d.
constexpr long long as_half_block(uint32_t polynomial) {
  uint64_t half = 0;
  for (uint32_t d = 0; d < 16; ++d) {
    if (polynomial >> d & 1) half |= uint64_t{1} << (63 - d);
  }
  return static_cast<long long>(half);
}

// The factors that move a block `blocks` blocks on: x^(128 blocks + 63) and
// x^(128 blocks - 1), for its first and second half.
constexpr long long first_half_factor(uint32_t blocks) { return as_half_block(x_power_mod(128 * blocks + 63)); }
constexpr long long second_half_factor(uint32_t blocks) { return as_half_block(x_power_mod(128 * blocks - 1)); }

constexpr Lanes fold_factors(uint32_t blocks) {
  return Lanes{first_half_factor(blocks), second_half_factor(blocks)};
}

[[gnu::target("pclmul")]] inline Lanes fold(Lanes block, Lanes factors) {
  return __builtin_ia32_pclmulqdq128(block, factors, 0x00) ^ __builtin_ia32_pclmulqdq128(block, factors, 0x11);
}

inline Lanes load_block(const uint8_t* at) {
  Lanes block;
  __builtin_memcpy(&block, at, sizeof block);
  return block;
}

constexpr uint16_t BLOCK = 16;
constexpr uint16_t LANES = 4;

// Folds the whole blocks left onto `folded`, one at a time, and gives the
// CRC of the one block that remains; the data's last bytes are left.
[[gnu::target("pclmul")]] inline uint16_t crc16_of_folded(Lanes folded, uint16_t& count, const uint8_t*& data) {
  const Lanes by_one = fold_factors(1);
  for (; count >= BLOCK; count = static_cast<uint16_t>(count - BLOCK), data += BLOCK) {
    folded = fold(folded, by_one) ^ load_block(data);
  }
  uint8_t block[BLOCK];
  __builtin_memcpy(block, &folded, sizeof block);
  return crc16_eight(crc16_eight(0, block), block + 8);
}

// Folds the `count` bytes from `data` on, at least four blocks, in whole
// blocks; the CRC goes into the first two bytes. Four blocks are carried at
// once, each moved four blocks on per turn, so that the products overlap; at
// the end the first three are moved onto the last.
[[gnu::target("pclmul")]] uint16_t crc16_folded(uint16_t crc, uint16_t& count, const uint8_t*& data) {
  Lanes lane[LANES];
  for (uint16_t i = 0; i < LANES; ++i) lane[i] = load_block(data + i * BLOCK);
  lane[0][0] ^= crc;
  data += LANES * BLOCK;
  count = static_cast<uint16_t>(count - LANES * BLOCK);
  const Lanes by_four = fold_factors(LANES);
  for (; count >= LANES * BLOCK; count = static_cast<uint16_t>(count - LANES * BLOCK), data += LANES * BLOCK) {
    for (uint16_t i = 0; i < LANES; ++i) lane[i] = fold(lane[i], by_four) ^ load_block(data + i * BLOCK);
  }
  const Lanes folded =
      fold(lane[0], fold_factors(3)) ^ fold(lane[1], fold_factors(2)) ^ fold(lane[2], fold_factors(1)) ^ lane[3];
  return crc16_of_folded(folded, count, data);
}

// Processors that multiply without carries on 64-byte vectors fold four
// neighbouring blocks in one instruction: each 16-byte part of a vector is a
// block, and its part of the factors vector that block's pair of factors.
using WideLanes = long long __attribute__((vector_size(64)));

constexpr uint16_t WIDE = 4;
constexpr uint16_t WIDE_LANES = 4;
constexpr uint16_t WIDE_TURN = WIDE_LANES * WIDE * BLOCK;

// The factors of fold_factors(blocks) in all four parts.
[[gnu::target("avx512f")]] constexpr WideLanes wide_factors(uint32_t blocks) {
  const long long first = first_half_factor(blocks), second = second_half_factor(blocks);
  return WideLanes{first, second, first, second, first, second, first, second};
}

[[gnu::target("avx512f,vpclmulqdq")]] inline WideLanes fold(WideLanes blocks, WideLanes factors) {
#if defined(__clang__)
  return __builtin_ia32_pclmulqdq512(blocks, factors, 0x00) ^ __builtin_ia32_pclmulqdq512(blocks, factors, 0x11);
#else
  return __builtin_ia32_vpclmulqdq_v8di(blocks, factors, 0x00) ^ __builtin_ia32_vpclmulqdq_v8di(blocks, factors, 0x11);
#endif
}

[[gnu::target("avx512f")]] inline WideLanes load_wide(const uint8_t* at) {
  WideLanes blocks;
  __builtin_memcpy(&blocks, at, sizeof blocks);
  return blocks;
}

// As the fold above, at least sixteen blocks: four vectors of four blocks,
// each block moved sixteen blocks on per turn. At the end the first three
// vectors are moved onto the last, and its first three blocks onto its last
// block, which stays as it is: the zero factors of that part leave nothing.
// Whole vectors left after the last turn are folded onto it one at a time
// before that.
[[gnu::target("pclmul,avx512f,vpclmulqdq")]] uint16_t crc16_folded_wide(uint16_t crc, uint16_t& count,
                                                                         const uint8_t*& data) {
  WideLanes lane[WIDE_LANES];
  for (uint16_t i = 0; i < WIDE_LANES; ++i) lane[i] = load_wide(data + i * WIDE * BLOCK);
  lane[0][0] ^= crc;
  data += WIDE_TURN;
  count = static_cast<uint16_t>(count - WIDE_TURN);
  const WideLanes by_turn = wide_factors(WIDE_LANES * WIDE);
  for (; count >= WIDE_TURN; count = static_cast<uint16_t>(count - WIDE_TURN), data += WIDE_TURN) {
    for (uint16_t i = 0; i < WIDE_LANES; ++i) lane[i] = fold(lane[i], by_turn) ^ load_wide(data + i * WIDE * BLOCK);
  }
  WideLanes last = fold(lane[0], wide_factors(3 * WIDE)) ^ fold(lane[1], wide_factors(2 * WIDE)) ^
                   fold(lane[2], wide_factors(WIDE)) ^ lane[3];
  const WideLanes by_vector = wide_factors(WIDE);
  for (; count >= WIDE * BLOCK; count = static_cast<uint16_t>(count - WIDE * BLOCK), data += WIDE * BLOCK) {
    last = fold(last, by_vector) ^ load_wide(data);
  }
  WideLanes parts = fold(last, WideLanes{first_half_factor(3), second_half_factor(3), first_half_factor(2),
                                         second_half_factor(2), first_half_factor(1), second_half_factor(1), 0, 0});
  parts[6] ^= last[6];
  parts[7] ^= last[7];
  const Lanes folded = {parts[0] ^ parts[2] ^ parts[4] ^ parts[6], parts[1] ^ parts[3] ^ parts[5] ^ parts[7]};
  return crc16_of_folded(folded, count, data);
}
#endif

}  // namespace

#if defined(MELDOR_DOS16)
// Five instructions a byte, two bytes a turn: the data through GS, the
// table in DS; an odd byte first.
uint16_t crc16_update(uint16_t crc, uint16_t count, dos::FarPtr<const uint8_t> data) {
  if (count == 0) return crc;
  uint16_t offset = data.offset();
  uint32_t index;
  uint16_t bytes;
  asm volatile(
      "movw %[segment], %%gs\n\t"
      "shrw $1, %%cx\n\t"
      "jnc 2f\n\t"
      "lodsb %%gs:(%%si), %%al\n\t"
      "xorb %%bl, %%al\n\t"
      "movzbl %%al, %%edi\n\t"
      "movzbw %%bh, %%bx\n\t"
      "xorw %c[table](,%%edi,2), %%bx\n"
      "2:\n\t"
      "jcxz 3f\n"
      "1:\n\t"
      "lodsw %%gs:(%%si), %%ax\n\t"
      "xorb %%bl, %%al\n\t"
      "movzbl %%al, %%edi\n\t"
      "movzbw %%bh, %%bx\n\t"
      "xorw %c[table](,%%edi,2), %%bx\n\t"
      "xorb %%bl, %%ah\n\t"
      "movzbl %%ah, %%edi\n\t"
      "movzbw %%bh, %%bx\n\t"
      "xorw %c[table](,%%edi,2), %%bx\n\t"
      "loop 1b\n"
      "3:"
      : "+b"(crc), "+c"(count), "+S"(offset), "=&D"(index), "=&a"(bytes)
      : [segment] "r"(data.segment()), [table] "i"(CRC16_TABLE)
      : "cc", "memory");
  return crc;
}
#else
uint16_t crc16_update(uint16_t crc, uint16_t count, dos::FarPtr<const uint8_t> data) {
  dos::SegPtr<const uint8_t, dos::GS> bytes = dos::bind<dos::GS>(data);
#if defined(CRC16_FOLDS)
  // The widest fold the processor has; one without carry-less
  // multiplication takes the tables.
  if (count >= WIDE_TURN && __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx512f")) {
    crc = crc16_folded_wide(crc, count, bytes);
  } else if (count >= LANES * BLOCK && __builtin_cpu_supports("pclmul")) {
    crc = crc16_folded(crc, count, bytes);
  }
#endif
  for (; count >= SLICES; count = static_cast<uint16_t>(count - SLICES), bytes += SLICES) crc = crc16_eight(crc, bytes);
  for (uint16_t i = 0; i < count; ++i) crc = crc16_byte(crc, bytes[i]);
  return crc;
}
#endif

}  // namespace sfx
