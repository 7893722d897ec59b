// Devices that drivers install, on the disk in memory: an entry of such a
// name, with any extension, is refused ("Unsafe name, not extracted: "),
// never offered for overwriting, and nothing is written to the device,
// whether find-first finds the device (it is then refused before the
// question) or not (refused once the handle shows a device); the next
// entry follows. A file with a second name outside the destination keeps
// its bytes when an entry replaces it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dos/host/memory_file_system.h"
#include "console_text.h"
#include "memory_sfx_run.h"

using test_support::expanding;
using test_support::ArchiveBuilder;
using test_support::bytes_of;
using test_support::MemorySfxRun;

namespace {


TEST(Devices, ADeviceIsNeverWrittenNorOfferedForOverwriting) {
  struct Case {
    const char* device;
    bool searched;  // find-first finds it
    std::string entry;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"EMMXXXX0", true, "EMMXXXX0", {"/W"}},    {"EMMXXXX0", true, "emmxxxx0", {}},
      {"EMMXXXX0", true, "EMMXXXX0.TXT", {}},    {"MSCD001", false, "MSCD001", {}},
      {"MSCD001", false, "mscd001.x", {"/W"}},   {"MSCD001", false, "MSCD001", {"/P", "OUT"}},
  };
  for (const Case& c : cases) {
    auto files = std::make_shared<dos::host::MemoryFileSystem>();
    const auto& device = files->install_device(c.device, c.searched);
    MemorySfxRun sfx(ArchiveBuilder().stored(c.entry, bytes_of("data")).stored("NEXT.TXT", bytes_of("next"))
                         .end_marker().bytes(),
                     files);
    const auto outcome = sfx.run(c.arguments, "YYYY");
    const std::string what = c.entry + (c.searched ? ", found by find-first" : ", not found by find-first");
    const std::string folder = c.arguments.size() == 2 ? "OUT\\" : "";
    EXPECT_EQ(outcome.output, "Unsafe name, not extracted: " + c.entry + "\r\n" + expanding(folder + "NEXT.TXT"))
        << what;
    EXPECT_EQ(outcome.exit_code, 1) << what;
    EXPECT_TRUE(device.data.empty()) << what;
    ASSERT_NE(files->node("\\WORK\\" + folder + "NEXT.TXT"), nullptr) << what;
    EXPECT_EQ(files->node("\\WORK\\" + folder + "NEXT.TXT")->data, bytes_of("next")) << what;
  }
}

TEST(Devices, AFileWithASecondNameOutsideKeepsItsBytes) {
  for (const bool ask : {false, true}) {
    auto files = std::make_shared<dos::host::MemoryFileSystem>();
    files->add_file("\\KEPT\\VICTIM.TXT", bytes_of("keep"));
    files->add_link("\\WORK\\A.TXT", "\\KEPT\\VICTIM.TXT");
    MemorySfxRun sfx(ArchiveBuilder().stored("A.TXT", bytes_of("new")).end_marker().bytes(), files);
    const auto outcome = sfx.run(ask ? std::vector<std::string>{} : std::vector<std::string>{"/W"}, "Y");
    EXPECT_EQ(outcome.output, (ask ? "A.TXT exists.  Overwrite it? [Y/N]:Y\r\n" : "") + expanding("A.TXT")) << ask;
    EXPECT_EQ(files->node("\\KEPT\\VICTIM.TXT")->data, bytes_of("keep")) << ask;
    EXPECT_EQ(files->node("\\WORK\\A.TXT")->data, bytes_of("new")) << ask;
  }
}

}  // namespace
