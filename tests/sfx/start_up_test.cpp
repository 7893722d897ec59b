// Command tail, buffer sizing and the own file's name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/decoder_block.h"
#include "dos/host/host_dos.h"
#include "dos/services.h"
#include "sfx/console.h"
#include "sfx/context.h"
#include "sfx/start_up.h"
#include "sfx_run.h"

using test_support::reset_for_unit_test;

namespace {

struct TailCase {
  std::vector<std::string> words;
  std::string destination;
  uint8_t overwrite, paths, no_pause, test;
};

TEST(ParseCommandTail, SwitchesAndDestination) {
  const TailCase cases[] = {
      {{}, "", 0, 0, 0, 0},
      {{"/w", "/p", "/n"}, "", 1, 1, 1, 0},
      {{"/WP"}, "", 1, 0, 0, 0},
      {{"/Nonsense", "/x"}, "", 0, 0, 1, 0},
      {{"/t"}, "", 0, 0, 0, 1},
      {{"/Test", "/W", "OUT"}, "OUT\\", 1, 0, 0, 1},
      {{"/TN"}, "", 0, 0, 0, 1},
      {{"C:\\GAMES"}, "C:\\GAMES\\", 0, 0, 0, 0},
      {{"A:"}, "A:", 0, 0, 0, 0},
      {{"D:\\X\\"}, "D:\\X\\", 0, 0, 0, 0},
      {{"FIRST", "SECOND"}, "SECOND\\", 0, 0, 0, 0},
      {{"X/W"}, "X/W\\", 0, 0, 0, 0},
      {{"X/T"}, "X/T\\", 0, 0, 0, 0},
      {{"OUT", "/"}, "OUT\\", 0, 0, 0, 0},
      {{"/", "OUT", "/P"}, "OUT\\", 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    dos::host::MachineConfig config;
    config.arguments = c.words;
    reset_for_unit_test(config);
    sfx::opt_overwrite = sfx::opt_paths = sfx::opt_no_pause = sfx::opt_test = 1;
    char destination[sfx::DESTINATION_SIZE];
    ASSERT_TRUE(sfx::parse_command_tail(destination));
    const std::string shown = c.words.empty() ? "(none)" : c.words.front() + "...";
    EXPECT_EQ(std::string(destination), c.destination) << shown;
    EXPECT_EQ(sfx::opt_overwrite, c.overwrite) << shown;
    EXPECT_EQ(sfx::opt_paths, c.paths) << shown;
    EXPECT_EQ(sfx::opt_no_pause, c.no_pause) << shown;
    EXPECT_EQ(sfx::opt_test, c.test) << shown;
  }
}

TEST(ParseCommandTail, DestinationMustFitItsBuffer) {
  struct Case {
    std::string word;
    bool fits;
    std::string destination;
  };
  const std::string d78(78, 'D');
  const Case cases[] = {
      {d78, true, d78 + "\\"},
      {std::string(79, 'D'), false, ""},
      {std::string(78, 'D') + "\\", true, d78 + "\\"},
      {std::string(78, 'D') + ":", true, d78 + ":"},
      {std::string(79, 'D') + "\\", false, ""},
  };
  for (const auto& c : cases) {
    dos::host::MachineConfig config;
    config.arguments = {c.word};
    reset_for_unit_test(config);
    char destination[sfx::DESTINATION_SIZE];
    ASSERT_EQ(sfx::parse_command_tail(destination), c.fits) << c.word.size();
    if (c.fits) {
      EXPECT_EQ(std::string(destination), c.destination);
      EXPECT_EQ(dos::host::captured_output(), "");
    } else {
      EXPECT_EQ(dos::host::captured_output(), "Destination too long\r\n");
    }
  }
}

// Sets the machine up so that, after the program's block and the decoder
// state block are taken, the largest free block is `largest_free` paragraphs.
void machine_with_free_block(uint16_t largest_free) {
  const uint16_t state_paragraphs = static_cast<uint16_t>((codecs::decoder_block_size() + 15) / 16);
  dos::host::MachineConfig config;
  config.free_block_target = dos::host::FreeBlockTarget{largest_free, sfx::PROGRAM_BLOCK_PARAGRAPHS,
                                                        {state_paragraphs}};
  reset_for_unit_test(config);
  dos::resize_memory(dos::get_psp(), sfx::PROGRAM_BLOCK_PARAGRAPHS);
  ASSERT_FALSE(dos::allocate_memory(state_paragraphs).failed);
}

TEST(AllocateBuffer, SizesFromTheLargestFreeBlock) {
  struct Case {
    uint16_t largest_free;
    uint16_t divisor;
    uint16_t size;
  };
  const Case cases[] = {
      {877, 2, 0},       // half of it less 375 is below 64 paragraphs
      {878, 2, 1024},    // the smallest input buffer
      {439, 1, 1024},    // the smallest output buffer
      {438, 1, 0},
      {8878, 2, 65024},  // capped at 4,064 paragraphs
      {4439, 1, 65024},
      {4438, 1, 64512},  // 4,063 paragraphs rounded down to 4,032
      {1520, 1, 17920},  // 1,145 paragraphs rounded down to 1,120
  };
  for (const auto& c : cases) {
    machine_with_free_block(c.largest_free);
    const sfx::BufferBlock block = sfx::allocate_buffer(c.divisor);
    EXPECT_EQ(block.size, c.size) << c.largest_free << "/" << c.divisor;
    if (c.size == 0) {
      EXPECT_EQ(dos::host::captured_output(), "Insufficient Memory\r\n");
      EXPECT_EQ(sfx::ctx.exit_level, 2);
    } else {
      EXPECT_EQ(dos::host::captured_output(), "");
      // At least 375 paragraphs stay unallocated; one of them now heads the
      // new block.
      EXPECT_GE(dos::allocate_memory(0xFFFF).largest_free + 1, 375) << c.largest_free << "/" << c.divisor;
    }
  }
}

TEST(AllocateBuffer, PlentifulMemoryGivesFullBuffers) {
  reset_for_unit_test();
  dos::resize_memory(dos::get_psp(), sfx::PROGRAM_BLOCK_PARAGRAPHS);
  ASSERT_FALSE(dos::allocate_memory(2514).failed);
  EXPECT_EQ(sfx::allocate_buffer(2).size, 65024);
  EXPECT_EQ(sfx::allocate_buffer(1).size, 65024);
}

TEST(OwnFileName, PathAfterTheEnvironmentOrTheFallbackUnderDos2) {
  struct Case {
    dos::Version version;
    std::vector<std::string> environment;
    std::string expected;
  };
  const Case cases[] = {
      {{5, 0}, {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\DOS"}, "/kits/SETUP.EXE"},
      {{3, 30}, {"A=1"}, "/kits/SETUP.EXE"},
      {{5, 0}, {}, "/kits/SETUP.EXE"},
      {{2, 11}, {"A=1"}, "MELDOR.EXE"},
  };
  for (const auto& c : cases) {
    dos::host::MachineConfig config;
    config.version = c.version;
    config.environment = c.environment;
    config.own_path = "/kits/SETUP.EXE";
    reset_for_unit_test(config);
    EXPECT_EQ(std::string(sfx::own_file_name()), c.expected) << int(c.version.major);
  }
}

}  // namespace
