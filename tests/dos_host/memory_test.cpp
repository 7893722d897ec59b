// The emulated conventional memory: layout, allocation and resizing.
#include <gtest/gtest.h>

#include "dos/host/host_dos.h"
#include "dos/little_endian.h"
#include "dos/services.h"

namespace {

using dos::host::FreeBlockTarget;
using dos::host::MachineConfig;

constexpr uint16_t PROGRAM_BLOCK = 1024;
constexpr uint16_t STATE_BLOCK = 2514;

uint16_t largest_free() {
  const dos::AllocResult probe = dos::allocate_memory(0xFFFF);
  EXPECT_TRUE(probe.failed);
  EXPECT_EQ(probe.value, dos::ERROR_INSUFFICIENT_MEMORY);
  return probe.largest_free;
}

uint16_t environment_segment() {
  const uint8_t* psp = dos::far_pointer(dos::get_psp());
  return dos::le16(psp + dos::PSP_ENVIRONMENT_SEGMENT);
}

TEST(Memory, ProgramBlockTakesAllMemoryAboveItsEnvironment) {
  ASSERT_TRUE(dos::host::reset_machine(MachineConfig{}));
  const uint16_t psp = dos::get_psp();
  EXPECT_LT(environment_segment(), psp);
  EXPECT_EQ(largest_free(), 0);

  // Growing the block to the top of 640 KB fails and tells how far it goes.
  const dos::AllocResult grow = dos::resize_memory(psp, 0xFFFF);
  ASSERT_TRUE(grow.failed);
  EXPECT_EQ(grow.value, dos::ERROR_INSUFFICIENT_MEMORY);
  EXPECT_EQ(grow.largest_free, 0xA000 - psp);
}

TEST(Memory, ShrinkingTheProgramBlockFreesTheRestBehindOneControlBlock) {
  ASSERT_TRUE(dos::host::reset_machine(MachineConfig{}));
  const uint16_t psp = dos::get_psp();
  ASSERT_FALSE(dos::resize_memory(psp, PROGRAM_BLOCK).failed);
  EXPECT_EQ(largest_free(), 0xA000 - psp - PROGRAM_BLOCK - 1);

  const dos::AllocResult state = dos::allocate_memory(STATE_BLOCK);
  ASSERT_FALSE(state.failed);
  EXPECT_EQ(state.value, psp + PROGRAM_BLOCK + 1);
  const dos::AllocResult buffer = dos::allocate_memory(100);
  ASSERT_FALSE(buffer.failed);
  EXPECT_EQ(buffer.value, state.value + STATE_BLOCK + 1);
  EXPECT_EQ(largest_free(), 0xA000 - buffer.value - 100 - 1);
}

// Machines are set up thousands of times a second on the same storage: what
// one run left in memory and in its blocks must not reach the next.
TEST(Memory, AFreshMachineStartsFromZeroedMemoryAndFreeBlocks) {
  ASSERT_TRUE(dos::host::reset_machine(MachineConfig{}));
  ASSERT_FALSE(dos::resize_memory(dos::get_psp(), PROGRAM_BLOCK).failed);
  const dos::AllocResult used = dos::allocate_memory(STATE_BLOCK);
  ASSERT_FALSE(used.failed);
  dos::far_pointer(used.value)[7] = 0xAB;

  ASSERT_TRUE(dos::host::reset_machine(MachineConfig{}));
  ASSERT_FALSE(dos::resize_memory(dos::get_psp(), PROGRAM_BLOCK).failed);
  const dos::AllocResult again = dos::allocate_memory(STATE_BLOCK);
  ASSERT_FALSE(again.failed);
  EXPECT_EQ(again.value, used.value);
  EXPECT_EQ(dos::far_pointer(again.value)[7], 0);
}

TEST(Memory, ResizeGrowsIntoFreedMemoryAndRefusesUnknownBlocks) {
  ASSERT_TRUE(dos::host::reset_machine(MachineConfig{}));
  const uint16_t psp = dos::get_psp();
  ASSERT_FALSE(dos::resize_memory(psp, PROGRAM_BLOCK).failed);
  ASSERT_FALSE(dos::resize_memory(psp, 2 * PROGRAM_BLOCK).failed);
  EXPECT_EQ(dos::allocate_memory(1).value, psp + 2 * PROGRAM_BLOCK + 1);

  const dos::AllocResult unknown = dos::resize_memory(psp + 1, 10);
  ASSERT_TRUE(unknown.failed);
  EXPECT_EQ(unknown.value, dos::ERROR_INVALID_BLOCK);
}

TEST(Memory, AllocationIsFirstFit) {
  MachineConfig config;
  config.free_block_target = FreeBlockTarget{1000, PROGRAM_BLOCK, {}};
  ASSERT_TRUE(dos::host::reset_machine(config));
  const uint16_t psp = dos::get_psp();
  ASSERT_FALSE(dos::resize_memory(psp, PROGRAM_BLOCK).failed);
  const uint16_t first = dos::allocate_memory(200).value;
  const uint16_t second = dos::allocate_memory(200).value;
  // Shrinking the first opens a gap of 150 - 1 paragraphs before the second.
  ASSERT_FALSE(dos::resize_memory(first, 50).failed);
  EXPECT_EQ(dos::allocate_memory(149).value, first + 51);
  EXPECT_GT(dos::allocate_memory(1).value, second);
}

TEST(Memory, ExactAllocationTakesTheWholeBlockAndLeavesNothing) {
  MachineConfig config;
  config.free_block_target = FreeBlockTarget{500, PROGRAM_BLOCK, {}};
  ASSERT_TRUE(dos::host::reset_machine(config));
  ASSERT_FALSE(dos::resize_memory(dos::get_psp(), PROGRAM_BLOCK).failed);
  ASSERT_EQ(largest_free(), 500);
  ASSERT_FALSE(dos::allocate_memory(500).failed);
  EXPECT_EQ(largest_free(), 0);
  EXPECT_TRUE(dos::allocate_memory(1).failed);
}

class FreeBlockTargetTest : public ::testing::TestWithParam<uint16_t> {};

TEST_P(FreeBlockTargetTest, LeavesExactlyTheAskedLargestBlock) {
  MachineConfig config;
  config.free_block_target = FreeBlockTarget{GetParam(), PROGRAM_BLOCK, {STATE_BLOCK}};
  ASSERT_TRUE(dos::host::reset_machine(config));
  ASSERT_FALSE(dos::resize_memory(dos::get_psp(), PROGRAM_BLOCK).failed);
  ASSERT_FALSE(dos::allocate_memory(STATE_BLOCK).failed);
  EXPECT_EQ(largest_free(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sizes, FreeBlockTargetTest, ::testing::Values(0, 877, 878, 40000));

TEST(Memory, FarPointersAddressSegmentTimesSixteenPlusOffset) {
  ASSERT_TRUE(dos::host::reset_machine(MachineConfig{}));
  const uint16_t psp = dos::get_psp();
  dos::far_pointer(psp, 0x20)[0] = 0x5A;
  EXPECT_EQ(dos::far_pointer(psp + 2, 0)[0], 0x5A);
}

TEST(MemoryDeathTest, AccessBeyondTheArenaStopsTheProgram) {
  MachineConfig config;
  config.arena_paragraphs = 0x2000;
  ASSERT_TRUE(dos::host::reset_machine(config));
  EXPECT_DEATH(dos::far_pointer(0x2000, 0), "beyond the end of memory");
  EXPECT_DEATH(dos::read_file(dos::STDIN_HANDLE, dos::far_pointer(0x1FFF, 0x0F), 2),
               "past the end of memory");
}

}  // namespace
