/*
 * Tests how plan_volumes spreads entries over volumes and how volume_names names the files. A plan
 * lists, for each volume, the indices of its entries in the costs that were passed in. The first
 * volume may have less room than the others, and an entry that fits no volume makes the plan fail
 * with that entry's index.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "pack/kit/volumes.h"

namespace pack {
namespace {

using Volumes = std::vector<std::vector<size_t>>;

TEST(Volumes, FirstFitDecreasingUsesAsFewVolumesAsTheSizesAllow) {
  // Traced for {60, 50, 40, 50}: 60 opens the first volume, the two 50s fill a second, and 40 goes
  // back into the first, giving {0, 2} and {1, 3}. Within a volume the indices are expected in
  // ascending order. When the first volume is too small for the sole entry it stays in the plan,
  // empty.
  const struct {
    std::vector<uint64_t> costs;
    uint64_t first_room;
    uint64_t room;
    Volumes volumes;
  } cases[] = {
      {{10, 20, 30}, 100, 100, {{0, 1, 2}}},
      // in file order 60 and 50 would take a volume each, then 40 a third
      {{60, 50, 40, 50}, 100, 100, {{0, 2}, {1, 3}}},
      {{100, 1}, 100, 100, {{0}, {1}}},  // a volume filled to the byte
      // the first volume carries the comment: the largest entry goes on
      {{90, 30, 30}, 80, 100, {{1, 2}, {0}}},
      {{90}, 80, 100, {{}, {0}}},
      {{}, 100, 100, {}},
  };
  for (const auto& c : cases) {
    const VolumePlan plan = plan_volumes(c.costs, c.first_room, c.room);
    EXPECT_EQ(plan.too_large, NO_ENTRY);
    EXPECT_EQ(plan.volumes, c.volumes) << c.costs.size();
  }
}

TEST(Volumes, AnEntryLargerThanAVolumeIsNamed) {
  // Entries are tried from the largest down, so 200 at index 3 is reported and 101 is not reached.
  const VolumePlan plan = plan_volumes({10, 101, 5, 200}, 100, 100);
  EXPECT_EQ(plan.too_large, 3u);  // the largest, met first
  EXPECT_TRUE(plan.volumes.empty());
}

TEST(Volumes, EveryEntryLandsInExactlyOneVolumeWithinItsRoom) {
  std::vector<uint64_t> costs(200);
  // Costs run from 1 to 997 in scattered order. All fit the first volume's 4000, so none can be
  // too large.
  for (size_t at = 0; at < costs.size(); ++at) costs[at] = (at * 7919) % 997 + 1;
  const uint64_t room = 5000;
  const VolumePlan plan = plan_volumes(costs, 4000, room);
  std::vector<int> seen(costs.size());
  for (size_t volume = 0; volume < plan.volumes.size(); ++volume) {
    uint64_t used = 0;
    for (const size_t entry : plan.volumes[volume]) {
      ++seen[entry];
      used += costs[entry];
    }
    EXPECT_LE(used, volume == 0 ? 4000u : room) << volume;
  }
  // An entry left out would count 0 and one placed twice would count 2; either lowers the number
  // of ones.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(costs.size()));
  const uint64_t total = std::accumulate(costs.begin(), costs.end(), uint64_t{0});
  // The first volume has 1000 less room than the rest, so adding 1000 to the total lets it count
  // as a full one. The division rounds down; the 2 covers the remainder and one volume of slack.
  EXPECT_LE(plan.volumes.size(), (total + 1000) / room + 2);  // close to the least the sizes allow
}

TEST(Volumes, NamesFollowTheStemAndMustStayDosNames) {
  const VolumeNames names = volume_names("out/SETUP.EXE", 3);
  EXPECT_EQ(names.problem, "");
  EXPECT_EQ(names.volumes, (std::vector<std::filesystem::path>{"out/SETUP1.EXE", "out/SETUP2.EXE", "out/SETUP3.EXE"}));
  EXPECT_EQ(names.batch, "out/SETUP.BAT");
  // The batch file's suffix follows the case of the program's suffix.
  EXPECT_EQ(volume_names("setup.exe", 2).batch, "setup.bat");
  // Position 0 means that the message begins with this text. INSTALLS9 has nine characters, one
  // more than a DOS name allows, while INSTALL with a single digit just fits.
  EXPECT_EQ(volume_names("INSTALLS.EXE", 9).problem.find("the last of 9 volumes would be INSTALLS9.EXE"), 0u);
  EXPECT_EQ(volume_names("INSTALL.EXE", 9).problem, "");
  EXPECT_NE(volume_names("INSTALL.EXE", 10).problem, "");  // INSTALL10
}

}  // namespace
}  // namespace pack
