// Runs inputs of the extractor's fuzzer as the fuzzer's first run of each
// does (largest buffers, the disk in memory) and reports, for the
// differential check against DOS (differential.py), what each left:
//
//   case FILE
//   pass EXIT STDOUT              one line per pass
//   dir PATH                      every directory below the working folder
//   file PATH ATTRIBUTE DATE TIME DATA
//   outside PATH                  anything else but the own file
//
// Paths are relative to the working folder; paths, output and data are in
// hexadecimal bytes, since they may hold any byte, numbers hexadecimal.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "dos/host/memory_file_system.h"
#include "dos/services.h"
#include "fuzz_input.h"
#include "memory_sfx_run.h"

namespace {

using test_support::MEMORY_OWN_FILE;
using test_support::MEMORY_WORK_FOLDER;

std::string hex(const std::string& bytes) {
  static const char DIGITS[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : bytes) {
    text += DIGITS[byte >> 4];
    text += DIGITS[byte & 15];
  }
  return text;
}

void report_disk(const dos::host::MemoryFileSystem& files) {
  const std::string work = std::string(MEMORY_WORK_FOLDER) + "\\";
  const std::string own_file = std::string(MEMORY_OWN_FILE).substr(1);  // listed without the leading backslash
  for (const auto& [path, node] : files.listing()) {
    if (path == own_file || path == MEMORY_WORK_FOLDER) continue;
    if (path.rfind(work, 0) != 0) {
      printf("outside %s\n", hex(path).c_str());
      continue;
    }
    const std::string inside = hex(path.substr(work.size()));
    if (node->directory) {
      printf("dir %s\n", inside.c_str());
      continue;
    }
    const unsigned attribute = dos::ATTR_ARCHIVE | (node->read_only ? dos::ATTR_READ_ONLY : 0);
    printf("file %s %x %x %x %s\n", inside.c_str(), attribute, node->stamp.date, node->stamp.time,
           hex(std::string(node->data.begin(), node->data.end())).c_str());
  }
}

bool replay(const char* name) {
  std::ifstream in(name, std::ios::binary);
  const test_support::Bytes data((std::istreambuf_iterator<char>(in)), {});
  if (!in.is_open() || in.bad() || data.empty()) {
    fprintf(stderr, "replay_in_memory: %s: cannot read it, or it is empty\n", name);
    return false;
  }
  const test_support::FuzzInput input = test_support::parse_fuzz_input(data.data(), data.size());
  auto files = std::make_shared<dos::host::MemoryFileSystem>();
  test_support::MemorySfxRun sfx(input.archive, files);
  files->limit_free_space(test_support::FUZZ_DISK_BYTES);
  printf("case %s\n", name);
  for (int pass = 0; pass < input.passes; ++pass) {
    const test_support::SfxOutcome outcome = sfx.run(input.arguments, test_support::FUZZ_KEYS);
    printf("pass %x %s\n", outcome.exit_code, hex(outcome.output).c_str());
  }
  report_disk(*files);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: replay_in_memory INPUT...\n");
    return 2;
  }
  bool all_read = true;
  for (int i = 1; i < argc; ++i) all_read = replay(argv[i]) && all_read;
  return all_read ? 0 : 1;
}
