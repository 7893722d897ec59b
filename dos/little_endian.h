// Numbers in DOS memory and in the archive are stored low byte first. The
// readers take any byte sequence that indexes: a near pointer, a byte array
// or a far pointer.
#pragma once

#include <stdint.h>

namespace dos {

// Always inline: a read of a field is one instruction in the DOS program,
// shorter than the call its size optimisation would otherwise keep.
template <typename Bytes>
[[gnu::always_inline]] inline uint16_t le16(const Bytes& p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
template <typename Bytes>
[[gnu::always_inline]] inline uint32_t le32(const Bytes& p) {
  return static_cast<uint32_t>(le16(p)) | (static_cast<uint32_t>(le16(p + 2)) << 16);
}
inline void put_le16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_le32(uint8_t* p, uint32_t v) {
  put_le16(p, static_cast<uint16_t>(v));
  put_le16(p + 2, static_cast<uint16_t>(v >> 16));
}

// Eight bytes as one number in one load or store, for the host's loops that
// work a word at a time.
inline uint64_t le64(const uint8_t* p) {
  uint64_t v;
  __builtin_memcpy(&v, p, sizeof v);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}
inline void put_le64(uint8_t* p, uint64_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  __builtin_memcpy(p, &v, sizeof v);
}

}  // namespace dos
