// Simulated conventional memory with DOS's block rules.
//
// Memory runs from segment 0 to the arena's top. Low memory (vectors, BIOS
// data, the DOS kernel) is reserved; above it lie blocks of whole paragraphs,
// each preceded by one paragraph for its memory control block, as on DOS.
// The control blocks are bookkept here on the host side; their paragraphs are
// kept free of data so that block addresses are those DOS would give.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "dos/services.h"

namespace dos::host {

// First memory control block; everything below is reserved low memory.
constexpr uint16_t FIRST_CONTROL_BLOCK_SEGMENT = 0x0100;
// Segments are 16 bits: the arena ends at 1 MB at most.
constexpr uint32_t MAX_ARENA_PARAGRAPHS = 0x10000;

class MemoryArena {
 public:
  // The arena starts with one free block that takes all memory above the
  // reserved low memory.
  explicit MemoryArena(uint32_t paragraphs = 0);
  // Starts again as the constructor does, zeroed, keeping the storage (a
  // fresh arena per run costs its page faults every time).
  void reset(uint32_t paragraphs);

  // 48h: first fit. On failure value = error 8 and largest_free is set.
  AllocResult allocate(uint16_t paragraphs);
  // 4Ah: shrink frees the rest; growing takes a free block that follows.
  // On failure largest_free is the most the block can get.
  AllocResult resize(uint16_t segment, uint16_t paragraphs);
  uint16_t largest_free() const;

  // Address of segment:offset; a fault of the program outside the arena.
  uint8_t* pointer(uint16_t segment, uint16_t offset);
  // Ends the program when [data, data + count) starts in the arena but runs
  // past its end. Memory outside the arena (the program's own data) passes.
  void check_range(const uint8_t* data, uint32_t count) const;

 private:
  struct Block {
    uint32_t segment;  // first paragraph of data; its control block is just below
    uint32_t size;     // paragraphs
    bool used;
  };

  // Cuts block `index` to `paragraphs`, the rest becoming a free block that
  // joins a free block after it.
  void split(size_t index, uint32_t paragraphs);
  // Joins block `index` with the free block after it, if there is one.
  void join_next(size_t index);

  std::vector<uint8_t> memory_;
  std::vector<Block> blocks_;  // in address order, covering the arena
};

}  // namespace dos::host
