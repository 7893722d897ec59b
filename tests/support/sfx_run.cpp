#include "sfx_run.h"

#include <fstream>
#include <stdexcept>

#include "sfx/context.h"
#include "sfx/start_up.h"

namespace test_support {

namespace fs = std::filesystem;

void reset_for_unit_test(dos::host::MachineConfig config) {
  config.capture_console = true;
  config.exit_hook = [](uint8_t code) { throw ExitCalled{code}; };
  if (!dos::host::reset_machine(config)) throw std::runtime_error("command line too long for the test machine");
  sfx::ctx = {};
}

SfxRun::SfxRun() : work_(root_ / "work"), previous_cwd_(fs::current_path()) {
  fs::create_directory(work_);
  fs::current_path(work_);
}

// Out of the folder before it goes.
SfxRun::~SfxRun() { fs::current_path(previous_cwd_); }

SfxOutcome SfxRun::run(const Bytes& archive, const std::vector<std::string>& arguments, const std::string& keys) {
  const fs::path own_file = root_ / "SETUP.EXE";
  std::ofstream(own_file, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()),
                                                  static_cast<std::streamsize>(archive.size()));
  dos::host::MachineConfig machine = config;
  machine.arguments = arguments;
  machine.keys = keys;
  machine.own_path = own_file.string();
  return run_extractor(machine);
}

SfxOutcome run_extractor(dos::host::MachineConfig machine) {
  reset_for_unit_test(machine);
  SfxOutcome outcome{-1, ""};
  try {
    sfx::sfx_main();
  } catch (const ExitCalled& exit) {
    outcome.exit_code = exit.code;
  }
  outcome.output = dos::host::captured_output();
  return outcome;
}

Bytes SfxRun::read(const std::string& relative) const { return read_file(file(relative)); }

void SfxRun::write(const std::string& relative, const Bytes& data) const {
  fs::create_directories(file(relative).parent_path());
  std::ofstream(file(relative), std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::vector<std::string> SfxRun::listing() const {
  std::vector<std::string> names;
  for (auto& item : fs::recursive_directory_iterator(work_)) {
    names.push_back(fs::relative(item.path(), work_).string() + (item.is_directory() ? "/" : ""));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace test_support
