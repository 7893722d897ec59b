// Runs the extractor in-process on the emulated DOS machine: its own file is
// a raw archive (the image's archive_offset is 0 in the test program), its
// working folder a fresh temporary one, its console captured.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "archive_builder.h"
#include "dos/host/host_dos.h"
#include "test_files.h"

namespace test_support {

struct SfxOutcome {
  int exit_code;
  std::string output;
};

class SfxRun {
 public:
  SfxRun();
  ~SfxRun();
  SfxRun(const SfxRun&) = delete;
  SfxRun& operator=(const SfxRun&) = delete;

  // The machine the next run starts on; arguments and keys are set by run().
  dos::host::MachineConfig config;

  SfxOutcome run(const Bytes& archive, const std::vector<std::string>& arguments = {}, const std::string& keys = "");

  // The run's own folder (its own file and the working folder), the folder
  // the extractor runs in, and a file in it by relative host path.
  const std::filesystem::path& root() const { return root_.path(); }
  const std::filesystem::path& work() const { return work_; }
  std::filesystem::path file(const std::string& relative) const { return work_ / relative; }
  Bytes read(const std::string& relative) const;
  void write(const std::string& relative, const Bytes& data) const;
  // Every file and directory under the working folder, relative, sorted.
  std::vector<std::string> listing() const;

 private:
  ScratchFolder root_{"meldor-test"};
  std::filesystem::path work_;
  std::filesystem::path previous_cwd_;
};

// Runs the extractor once on a machine set up from `machine` (console
// captured, exit caught): its exit code, -1 if it returned, and its output.
SfxOutcome run_extractor(dos::host::MachineConfig machine);

// Sets up the machine for a direct call of a core routine with captured
// console and an exit that throws.
void reset_for_unit_test(dos::host::MachineConfig config = {});

// The exit level before and after a report that raises it to 1 at least.
inline constexpr std::pair<uint8_t, uint8_t> RAISED_TO_ONE[] = {{0, 1}, {1, 1}, {2, 2}, {7, 7}};

struct ExitCalled {
  int code;
};

}  // namespace test_support
