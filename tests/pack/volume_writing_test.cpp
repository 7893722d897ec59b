/*
 * Writes a small kit with KitOutput and compares its size with the figure kit_bytes gave
 * beforehand, then runs the clean-up of earlier volumes over that kit and two files placed beside
 * it. The kit made in the first half serves as the earlier volume of the second, so the two halves
 * must run in this order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pack/kit/kit_output.h"
#include "pack/kit/kit_program.h"
#include "pack/kit/volume_writing.h"
#include "pack/kit/volumes.h"
#include "test_files.h"

namespace pack {
namespace {

using test_support::bytes_of;
using test_support::read_file;
using test_support::ScratchFolder;

// A set is planned from kit_bytes before a byte is written, and a smaller
// set clears away the volumes of a larger one made before: the figure must
// be what KitOutput writes, and only files meldor-pack made may go.
TEST(VolumeWriting, KitBytesAreTheKitsSizeAndOnlyEarlierFilesOfOursAreRemoved) {
  const std::span<const uint8_t> stub = embedded_dos_stub();
  // The kits need the DOS program at their front, so a build without it skips the test and does
  // not fail it.
  if (stub.empty()) GTEST_SKIP() << "built without MELDOR.EXE";
  const JoinedProgram program = patched_stub(stub, {});
  ASSERT_EQ(program.error, "");
  const std::string comment = "Hello, DOS";
  // One entry has data and no extras; the other is empty but has a stored path and a comment, so a
  // planned size that forgets those fields would be off.
  const std::vector<KitEntry> entries = {
      {{0, "ONE.TXT", "", {0, 0}, 0, 3, {}}, bytes_of("abc")},
      {{0, "TWO.TXT", "SUB\\", {0, 0}, 0, 0, {"why"}}, {}},
  };
  ScratchFolder folder;
  const uint64_t planned = kit_bytes(program.bytes, &comment, entries);
  {
    KitOutput kit(folder / "SETUP1.EXE", true, program.bytes, &comment);
    ASSERT_EQ(kit.error(), "");
    for (const KitEntry& entry : entries) kit.add(entry);
    kit.finish();
    // Checked after finish and before commit; the file on disk is measured again once it is
    // committed.
    EXPECT_EQ(kit.size(), planned);
    ASSERT_EQ(kit.commit(), "");
  }
  EXPECT_EQ(read_file(folder / "SETUP1.EXE").size(), planned);
  // Without the comment and the entries the figure must drop, which shows that they are counted at
  // all.
  EXPECT_LT(kit_bytes(program.bytes, nullptr, {}), planned);

  // The name fits the volume pattern, but the contents are not a kit, so the file must survive.
  std::ofstream(folder / "SETUP2.EXE", std::ios::binary) << "a user's own file";
  // Only the opening text is that of a volume batch file; the rest is made up, and the file must
  // still be recognised.
  std::ofstream(folder / "SETUP.BAT", std::ios::binary) << VOLUME_BATCH_START << "3 volumes\r\n";
  const std::vector<EarlierFile> earlier = remove_earlier_volumes(folder / "SETUP.EXE", 1);
  ASSERT_EQ(earlier.size(), 3u);
  const struct {
    const char* name;
    bool batch;
    EarlierFile::Fate fate;
  } expected[] = {
      {"SETUP1.EXE", false, EarlierFile::Fate::REMOVED},
      {"SETUP2.EXE", false, EarlierFile::Fate::LEFT},
      {"SETUP.BAT", true, EarlierFile::Fate::REMOVED},
  };
  for (size_t at = 0; at < earlier.size(); ++at) {
    EXPECT_EQ(earlier[at].path, folder / expected[at].name);
    EXPECT_EQ(earlier[at].batch, expected[at].batch) << expected[at].name;
    EXPECT_EQ(earlier[at].fate, expected[at].fate) << expected[at].name;
    // The reported fate is compared with the disk, so a file called removed must really be gone.
    EXPECT_EQ(std::filesystem::exists(folder / expected[at].name), expected[at].fate == EarlierFile::Fate::LEFT)
        << expected[at].name;
  }
}

}  // namespace
}  // namespace pack
