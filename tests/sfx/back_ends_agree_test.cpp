// The extractor on the host's file system and on the one in memory, over
// every input of the extractor fuzzer's kept corpus: the same console bytes,
// exit levels and files, so that the back end the fuzzer runs on cannot
// drift from the one the programs run on. Runs that fill the disk are left
// out: the host layer counts the limit in bytes, the disk in memory in
// clusters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dos/host/memory_file_system.h"
#include "fuzz_input.h"
#include "memory_sfx_run.h"
#include "sfx_run.h"

namespace {

namespace fs = std::filesystem;
using test_support::FuzzInput;

struct Extraction {
  std::vector<test_support::SfxOutcome> passes;
  std::vector<std::string> files;  // "PATH" or "PATH/" below the working folder, then the data
};

bool filled_the_disk(const Extraction& run) {
  return std::any_of(run.passes.begin(), run.passes.end(), [](const test_support::SfxOutcome& outcome) {
    return outcome.output.find("Disk full or write error") != std::string::npos;
  });
}

Extraction on_memory(const FuzzInput& input) {
  auto files = std::make_shared<dos::host::MemoryFileSystem>();
  test_support::MemorySfxRun sfx(input.archive, files);
  files->limit_free_space(test_support::FUZZ_DISK_BYTES);
  Extraction run;
  for (int pass = 0; pass < input.passes; ++pass) {
    run.passes.push_back(sfx.run(input.arguments, test_support::FUZZ_KEYS));
  }
  const std::string work = std::string(test_support::MEMORY_WORK_FOLDER) + "\\";
  for (const auto& [path, node] : files->listing()) {
    if (path.rfind(work, 0) != 0) continue;
    std::string name = path.substr(work.size());
    std::replace(name.begin(), name.end(), '\\', '/');
    run.files.push_back(node->directory ? name + "/" : name + " " + std::string(node->data.begin(), node->data.end()));
  }
  return run;
}

Extraction on_host(const FuzzInput& input) {
  test_support::SfxRun sfx;
  sfx.config.disk_free_bytes = test_support::FUZZ_DISK_BYTES;
  Extraction run;
  for (int pass = 0; pass < input.passes; ++pass) {
    run.passes.push_back(sfx.run(input.archive, input.arguments, test_support::FUZZ_KEYS));
  }
  for (const std::string& name : sfx.listing()) {
    if (name.back() == '/') {
      run.files.push_back(name);
    } else {
      const test_support::Bytes data = sfx.read(name);
      run.files.push_back(name + " " + std::string(data.begin(), data.end()));
    }
  }
  std::sort(run.files.begin(), run.files.end());
  return run;
}

TEST(BackEnds, TheExtractorLeavesTheSameOnBothForEveryKeptFuzzerInput) {
  int compared = 0;
  for (const auto& item : fs::directory_iterator(MELDOR_EXTRACTOR_CORPUS)) {
    std::ifstream in(item.path(), std::ios::binary);
    const test_support::Bytes data((std::istreambuf_iterator<char>(in)), {});
    if (data.empty()) continue;
    const FuzzInput input = test_support::parse_fuzz_input(data.data(), data.size());
    const Extraction memory = on_memory(input);
    const Extraction host = on_host(input);
    if (filled_the_disk(memory) || filled_the_disk(host)) continue;
    ++compared;
    for (int pass = 0; pass < input.passes; ++pass) {
      EXPECT_EQ(memory.passes[pass].output, host.passes[pass].output) << item.path() << " pass " << pass;
      EXPECT_EQ(memory.passes[pass].exit_code, host.passes[pass].exit_code) << item.path() << " pass " << pass;
    }
    EXPECT_EQ(memory.files, host.files) << item.path();
  }
  EXPECT_GE(compared, 100) << "the kept corpus has lost most of its inputs";
}

}  // namespace
