#include "dos/host/memory_arena.h"

#include "dos/host/fatal.h"

namespace dos::host {

namespace {
constexpr uint32_t PARAGRAPH = 16;
}

MemoryArena::MemoryArena(uint32_t paragraphs) { reset(paragraphs); }

void MemoryArena::reset(uint32_t paragraphs) {
  if (paragraphs > MAX_ARENA_PARAGRAPHS) {
    fatal("an arena of %u paragraphs is larger than the 1 MB segments reach", paragraphs);
  }
  memory_.assign(paragraphs * PARAGRAPH, 0);
  blocks_.clear();
  const uint32_t first = FIRST_CONTROL_BLOCK_SEGMENT + 1u;
  if (paragraphs > first) blocks_.push_back({first, paragraphs - first, false});
}

AllocResult MemoryArena::allocate(uint16_t paragraphs) {
  for (size_t i = 0; i < blocks_.size(); ++i) {
    Block& block = blocks_[i];
    if (block.used || block.size < paragraphs) continue;
    block.used = true;
    if (block.size > paragraphs) split(i, paragraphs);
    return {false, static_cast<uint16_t>(blocks_[i].segment), 0};
  }
  return {true, ERROR_INSUFFICIENT_MEMORY, largest_free()};
}

AllocResult MemoryArena::resize(uint16_t segment, uint16_t paragraphs) {
  size_t i = 0;
  while (i < blocks_.size() && !(blocks_[i].used && blocks_[i].segment == segment)) ++i;
  if (i == blocks_.size()) return {true, ERROR_INVALID_BLOCK, 0};

  const bool next_free = i + 1 < blocks_.size() && !blocks_[i + 1].used;
  const uint32_t reachable = blocks_[i].size + (next_free ? blocks_[i + 1].size + 1 : 0);
  if (paragraphs > reachable) {
    return {true, ERROR_INSUFFICIENT_MEMORY, static_cast<uint16_t>(reachable)};
  }
  if (paragraphs > blocks_[i].size) join_next(i);
  if (blocks_[i].size > paragraphs) split(i, paragraphs);
  return {false, segment, 0};
}

uint16_t MemoryArena::largest_free() const {
  uint32_t largest = 0;
  for (const Block& block : blocks_) {
    if (!block.used && block.size > largest) largest = block.size;
  }
  return static_cast<uint16_t>(largest);
}

uint8_t* MemoryArena::pointer(uint16_t segment, uint16_t offset) {
  const uint32_t address = segment * PARAGRAPH + offset;
  if (address >= memory_.size()) {
    fatal("memory fault: %04X:%04X lies beyond the end of memory (%zu bytes)", segment,
          offset, memory_.size());
  }
  return memory_.data() + address;
}

void MemoryArena::check_range(const uint8_t* data, uint32_t count) const {
  const uint8_t* begin = memory_.data();
  const uint8_t* end = begin + memory_.size();
  if (data < begin || data >= end) return;
  if (count > static_cast<uint32_t>(end - data)) {
    fatal("memory fault: %u bytes at linear address %05zX run past the end of memory",
          count, static_cast<size_t>(data - begin));
  }
}

void MemoryArena::split(size_t index, uint32_t paragraphs) {
  Block& block = blocks_[index];
  const Block rest{block.segment + paragraphs + 1, block.size - paragraphs - 1, false};
  block.size = paragraphs;
  blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(index) + 1, rest);
  join_next(index + 1);
}

void MemoryArena::join_next(size_t index) {
  if (index + 1 >= blocks_.size() || blocks_[index + 1].used) return;
  blocks_[index].size += blocks_[index + 1].size + 1;
  blocks_.erase(blocks_.begin() + static_cast<ptrdiff_t>(index) + 1);
}

}  // namespace dos::host
