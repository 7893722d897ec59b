#include "memory_sfx_run.h"

namespace test_support {

namespace {
constexpr dos::DosStamp OWN_FILE_STAMP = {(14 << 9) | (3 << 5) | 9, (8 << 11) | (15 << 5) | 10};
}  // namespace

MemorySfxRun::MemorySfxRun(const Bytes& archive, std::shared_ptr<dos::host::MemoryFileSystem> files)
    : files_(std::move(files)) {
  // A fixed date, so that runs at different times leave the same disk.
  files_->add_file(MEMORY_OWN_FILE, archive).stamp = OWN_FILE_STAMP;
  const std::string work = std::string("\\") + MEMORY_WORK_FOLDER;
  files_->add_directory(work);
  files_->change_directory(work);
}

SfxOutcome MemorySfxRun::run(const std::vector<std::string>& arguments, const std::string& keys) {
  dos::host::MachineConfig machine = config;
  machine.arguments = arguments;
  machine.keys = keys;
  machine.own_path = MEMORY_OWN_FILE;
  machine.file_system = files_;
  return run_extractor(machine);
}

}  // namespace test_support
