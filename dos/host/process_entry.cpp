// The process entry of the host programs: builds the emulated DOS machine
// from the process and runs the program in it.
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dos/host/host_dos.h"
#include "dos/host/program_segment.h"
#include "dos/program_main.h"
#include "dos/services.h"

namespace {

// Exit code when the arguments do not fit DOS's command tail: at least 3, so
// that an install script that tests the prompt utility takes it as "no".
constexpr int EXIT_COMMAND_LINE_TOO_LONG = 255;

// The full path of the running executable, as DOS gives it after the
// environment strings.
std::string own_executable_path(const char* started_as) {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length > 0) return std::string(path, static_cast<size_t>(length));
  if (realpath(started_as, path) != nullptr) return path;
  return started_as;
}

}  // namespace

int main(int argc, char** argv) {
  // Console output is never an error, as on DOS: a closed output pipe must
  // not end the program half-way through writing a file.
  signal(SIGPIPE, SIG_IGN);
  dos::host::MachineConfig config;
  config.arguments.assign(argv + 1, argv + argc);
  config.own_path = own_executable_path(argv[0]);
  if (!dos::host::reset_machine(config)) {
    std::fprintf(stderr, "%s: the command line is too long: DOS passes at most %zu characters\n",
                 argv[0], dos::host::COMMAND_TAIL_LIMIT);
    return EXIT_COMMAND_LINE_TOO_LONG;
  }

  // The program sees the words as a DOS start-up code splits the tail.
  std::vector<std::string> words =
      dos::host::split_command_tail(*dos::host::format_command_tail(config.arguments));
  words.insert(words.begin(), config.own_path);
  std::vector<char*> program_argv;
  for (std::string& word : words) program_argv.push_back(word.data());
  program_argv.push_back(nullptr);
  dos::exit_process(
      static_cast<uint8_t>(program_main(static_cast<int>(words.size()), program_argv.data())));
}
