#include "tests/v86/memory_chain.h"

#include "tests/v86/bed.h"
#include "tests/v86/report.h"
#include "tests/v86/run_image.h"

namespace bed {

namespace {

constexpr uint16_t CHAIN_DESTROYED = 7, NOT_ENOUGH_MEMORY = 8, NO_SUCH_BLOCK = 9;
// Free memory holds this byte, so that a write into it shows at the end.
constexpr uint8_t FREE_FILL = 0xF6;

struct Mcb {
  uint8_t* bytes;
  uint16_t segment;
  uint8_t type() const { return bytes[0]; }
  uint16_t owner() const { return get_word(bytes + 1); }
  uint16_t size() const { return get_word(bytes + 3); }
  bool last() const { return type() == 'Z'; }
  bool valid() const { return segment >= FIRST_MCB && (type() == 'M' || type() == 'Z'); }
  bool free() const { return owner() == 0; }
  // A block that would pass the top of memory leads nowhere (segment 0).
  Mcb next() const {
    const uint32_t following = segment + size() + 1u;
    return at(following < run_image().memory_top ? static_cast<uint16_t>(following) : 0);
  }
  static Mcb at(uint16_t segment) { return {linear(segment, 0), segment}; }
};

void write_mcb(uint16_t segment, uint8_t type, uint16_t owner, uint16_t size) {
  uint8_t* m = linear(segment, 0);
  memset(m, 0, 16);
  m[0] = type;
  put_word(m + 1, owner);
  put_word(m + 3, size);
}

uint8_t* paragraph(uint32_t segment) { return reinterpret_cast<uint8_t*>(segment << 4); }

void fill_free(uint32_t segment, uint32_t paragraphs) { memset(paragraph(segment), FREE_FILL, paragraphs << 4); }

// Joins every free block with the free blocks that follow it, as DOS does
// while it walks the chain; false when the chain is broken.
bool join_free_blocks() {
  for (Mcb m = Mcb::at(FIRST_MCB);; m = m.next()) {
    if (!m.valid()) return false;
    while (m.free() && !m.last()) {
      const Mcb n = m.next();
      if (!n.valid()) return false;
      if (!n.free()) break;
      write_mcb(m.segment, n.type(), 0, static_cast<uint16_t>(m.size() + n.size() + 1));
      fill_free(n.segment, 1);  // the MCB that went is free memory now
    }
    if (m.last()) return true;
  }
}

// Cuts block `m` to `paragraphs`, the rest becoming a free block after it.
void split(const Mcb& m, uint16_t paragraphs, uint16_t owner) {
  const uint16_t size = m.size();
  const uint8_t type = m.type();
  if (size > paragraphs) {
    const uint16_t rest = static_cast<uint16_t>(m.segment + paragraphs + 1);
    if (!m.free()) fill_free(rest + 1u, size - paragraphs - 1u);
    write_mcb(rest, type, 0, static_cast<uint16_t>(size - paragraphs - 1));
    write_mcb(m.segment, 'M', owner, paragraphs);
  } else {
    write_mcb(m.segment, type, owner, size);
  }
}

Allocation not_enough(uint16_t largest) { return {NOT_ENOUGH_MEMORY, 0, largest}; }

}  // namespace

void init_memory_chain(uint16_t top) {
  write_mcb(FIRST_MCB, 'Z', 0, static_cast<uint16_t>(top - FIRST_MCB - 1));
  fill_free(FIRST_MCB + 1u, top - FIRST_MCB - 1u);
}

Allocation allocate(uint16_t paragraphs, uint16_t owner, Placement placement) {
  if (!join_free_blocks()) return {CHAIN_DESTROYED, 0, 0};
  Mcb chosen{nullptr, 0};
  uint16_t largest = 0;
  for (Mcb m = Mcb::at(FIRST_MCB);; m = m.next()) {
    if (m.free()) {
      if (m.size() > largest) largest = m.size();
      const bool fits = m.size() >= paragraphs;
      const bool better = chosen.bytes == nullptr || placement == LAST_FIT ||
                          (placement == BEST_FIT && m.size() < chosen.size());
      if (fits && better) chosen = m;
    }
    if (m.last()) break;
  }
  if (chosen.bytes == nullptr) return not_enough(largest);
  if (placement != LAST_FIT || chosen.size() == paragraphs) {
    split(chosen, paragraphs, owner);
    return {0, static_cast<uint16_t>(chosen.segment + 1), 0};
  }
  // Last fit: the block is cut from the top end of the free one.
  const uint16_t below = static_cast<uint16_t>(chosen.size() - paragraphs - 1);
  const uint16_t segment = static_cast<uint16_t>(chosen.segment + below + 1);
  write_mcb(segment, chosen.type(), owner, paragraphs);
  write_mcb(chosen.segment, 'M', 0, below);
  return {0, static_cast<uint16_t>(segment + 1), 0};
}

Allocation allocate_largest(uint16_t owner) {
  const Allocation probe = allocate(0xFFFF, owner, FIRST_FIT);
  if (probe.error != NOT_ENOUGH_MEMORY) return probe;
  return allocate(probe.largest, owner, FIRST_FIT);
}

uint16_t block_paragraphs(uint16_t segment) { return get_word(linear(segment - 1, 3)); }

void set_block_owner(uint16_t segment, uint16_t owner) { put_word(linear(segment - 1, 1), owner); }

Allocation release(uint16_t segment) {
  if (!join_free_blocks()) return {CHAIN_DESTROYED, 0, 0};
  const Mcb m = Mcb::at(static_cast<uint16_t>(segment - 1));
  if (!m.valid() || m.free()) return {NO_SUCH_BLOCK, 0, 0};
  put_word(m.bytes + 1, 0);
  fill_free(segment, m.size());
  return {0, segment, 0};
}

Allocation resize(uint16_t segment, uint16_t paragraphs) {
  if (!join_free_blocks()) return {CHAIN_DESTROYED, 0, 0};
  const Mcb m = Mcb::at(static_cast<uint16_t>(segment - 1));
  if (!m.valid() || m.free()) return {NO_SUCH_BLOCK, 0, 0};
  uint32_t room = m.size();
  if (!m.last() && m.next().free()) room += m.next().size() + 1u;
  if (paragraphs > room) return not_enough(static_cast<uint16_t>(room));
  if (room > m.size()) write_mcb(m.segment, m.next().type(), m.owner(), static_cast<uint16_t>(room));
  split(m, paragraphs, m.owner());
  join_free_blocks();
  return {0, segment, 0};
}

namespace {

// " written=SEGMENT:OFFSET" of the first byte of a free block that is not
// FREE_FILL any more: someone wrote outside the blocks they own.
void report_free_memory_written(const Mcb& m) {
  const uint8_t* data = paragraph(m.segment + 1u);
  for (uint32_t i = 0; i < static_cast<uint32_t>(m.size()) << 4; ++i) {
    if (data[i] != FREE_FILL) {
      report::text(" written=");
      report::hex(m.segment + 1u + (i >> 4), 4);
      report::text(":");
      report::hex(i & 15, 4);
      return;
    }
  }
}

}  // namespace

bool report_memory_chain() {
  for (Mcb m = Mcb::at(FIRST_MCB);; m = m.next()) {
    report::begin("memory ");
    report::hex(m.segment, 4);
    if (!m.valid()) {
      report::text(" broken");
      report::end();
      return false;
    }
    report::text(m.last() ? " Z " : " M ");
    report::hex(m.owner(), 4);
    report::text(" ");
    report::hex(m.size(), 4);
    if (m.free()) report_free_memory_written(m);
    report::end();
    if (m.last()) return true;
  }
}

}  // namespace bed
