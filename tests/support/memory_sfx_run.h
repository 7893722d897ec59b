// Runs the extractor in-process on a file system in memory: its own file is
// \SETUP.EXE, a raw archive, and it runs in \WORK with its console captured.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dos/host/memory_file_system.h"
#include "sfx_run.h"

namespace test_support {

// The folder the extractor runs in, below the root, and its own file.
constexpr char MEMORY_WORK_FOLDER[] = "WORK";
constexpr char MEMORY_OWN_FILE[] = "\\SETUP.EXE";

class MemorySfxRun {
 public:
  // The archive becomes \SETUP.EXE on `files`, which gets a \WORK folder.
  MemorySfxRun(const Bytes& archive, std::shared_ptr<dos::host::MemoryFileSystem> files);

  // The machine each run starts on; the arguments, keys, own path and file
  // system are set by run().
  dos::host::MachineConfig config;

  SfxOutcome run(const std::vector<std::string>& arguments, const std::string& keys);
  dos::host::MemoryFileSystem& files() { return *files_; }

 private:
  std::shared_ptr<dos::host::MemoryFileSystem> files_;
};

}  // namespace test_support
