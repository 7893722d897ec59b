// The one rule that moves the exit level: it rises and never falls.
#include <gtest/gtest.h>

#include "sfx/context.h"
#include "sfx/exit_level.h"
#include "sfx_run.h"

namespace {

TEST(RaiseExitLevel, RisesToTheLevelAskedAndNeverFalls) {
  struct Case {
    uint8_t before;
    uint8_t raised_to;
    uint8_t after;
  };
  const Case cases[] = {
      {0, sfx::EXIT_CLEAN, 0},         {0, sfx::EXIT_ENTRY_FAILED, 1}, {1, sfx::EXIT_ENTRY_FAILED, 1},
      {2, sfx::EXIT_ENTRY_FAILED, 2},  {7, sfx::EXIT_ENTRY_FAILED, 7}, {1, sfx::EXIT_OUT_OF_MEMORY, 2},
      {7, sfx::EXIT_OUT_OF_MEMORY, 7}, {0, sfx::EXIT_DOS_ERROR, 7},    {2, sfx::EXIT_DOS_ERROR, 7},
      {7, sfx::EXIT_DOS_ERROR, 7},
  };
  for (const auto& c : cases) {
    test_support::reset_for_unit_test();
    sfx::ctx.exit_level = c.before;
    sfx::raise_exit_level(c.raised_to);
    EXPECT_EQ(sfx::ctx.exit_level, c.after) << "from " << int{c.before} << " raised to " << int{c.raised_to};
  }
}

}  // namespace
