// The CRC-16's carry-less folds: sixteen bytes at a time, four blocks at
// once, or sixteen blocks at once where the multiplication takes 64-byte
// vectors.
#include "sfx/crc16/x86/folds.h"

#if defined(CRC16_X86_FOLDS)

namespace sfx {
namespace {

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

constexpr uint16_t BLOCK = CRC16_FOLD_BLOCK;
constexpr uint16_t LANES = 4;

// Folds the whole blocks left onto `folded`, one at a time, into `block`;
// the data's last bytes are left.
[[gnu::target("pclmul")]] inline void fold_the_rest(Lanes folded, uint16_t& count, const uint8_t*& data,
                                                    uint8_t block[BLOCK]) {
  const Lanes by_one = fold_factors(1);
  for (; count >= BLOCK; count = static_cast<uint16_t>(count - BLOCK), data += BLOCK) {
    folded = fold(folded, by_one) ^ load_block(data);
  }
  __builtin_memcpy(block, &folded, BLOCK);
}

// Folds the `count` bytes from `data` on, at least four blocks, in whole
// blocks; the CRC goes into the first two bytes. Four blocks are carried at
// once, each moved four blocks on per turn, so that the products overlap; at
// the end the first three are moved onto the last.
[[gnu::target("pclmul")]] void fold_by_four(uint16_t crc, uint16_t& count, const uint8_t*& data, uint8_t block[BLOCK]) {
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
  fold_the_rest(folded, count, data, block);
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
[[gnu::target("pclmul,avx512f,vpclmulqdq")]] void fold_by_sixteen(uint16_t crc, uint16_t& count, const uint8_t*& data,
                                                                   uint8_t block[BLOCK]) {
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
  fold_the_rest(folded, count, data, block);
}
}  // namespace

bool crc16_x86_fold(uint16_t crc, uint16_t& count, const uint8_t*& data, uint8_t folded[CRC16_FOLD_BLOCK]) {
  // The widest fold the processor has.
  if (count >= WIDE_TURN && __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx512f")) {
    fold_by_sixteen(crc, count, data, folded);
    return true;
  }
  if (count >= LANES * BLOCK && __builtin_cpu_supports("pclmul")) {
    fold_by_four(crc, count, data, folded);
    return true;
  }
  return false;
}

}  // namespace sfx

#endif
