// meldor-pack: builds, inspects, tests and unpacks self-extracting archives.
#include <cstdio>
#include <string>

#include "pack/commands.h"
#include "pack/option_values.h"
#include "pack/report_format.h"

namespace {

constexpr const char* VERSION = "meldor-pack 1.0";

constexpr const char* HELP = R"(Usage: meldor-pack COMMAND [OPTIONS] ARGUMENTS

Commands:
  create OUT INPUT...       pack files and directories into a self-extractor
      --stub FILE           the extractor program to join (default: the meldor
                            beside meldor-pack)
      --raw                 write the bare archive, no program
      --comment-file FILE   the archive comment, shown before "Continue?"
      --entry-comment NAME=FILE
                            a comment shown before the entry NAME (its stored
                            path and name, e.g. DOCS\README.TXT) is extracted;
                            may be given more than once
      --method M            auto (default: the smallest of stored, 10 and 11),
                            stored, 10 or 11
    A directory's files go in with stored paths for its subdirectories. Names
    must be DOS names (8 characters, a dot, 3); they are written in capitals.
  list ARCHIVE              the entries, comments and any damage; ratio is the
                            packed size as a percentage of the original
  test ARCHIVE              expand every entry in memory and check its CRC
  extract ARCHIVE [-d DIR] [-o | -n] [NAME...]
                            extract (all, or the entries named) with stored
                            paths and dates; on an existing file ask, -o
                            overwrite, -n keep it
  join STUB ARCHIVE -o OUT  OUT = STUB followed by ARCHIVE, with the archive's
                            offset written into the program's image fields

ARCHIVE may be a raw archive, a self-extractor, or a DOS program with an
archive appended after its MZ image.
Exit code: 0 on success; 1 on failure or damage found; 2 for a usage error.

Options: --help, --version
)";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return pack::usage_error("no command given");
  const std::string command = argv[1];
  const pack::Arguments args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(HELP, stdout);
    return pack::EXIT_OK;
  }
  if (command == "--version") {
    std::puts(VERSION);
    return pack::EXIT_OK;
  }
  if (command == "create") return pack::run_create(args);
  if (command == "list") return pack::run_list(args);
  if (command == "test") return pack::run_test(args);
  if (command == "extract") return pack::run_extract(args);
  if (command == "join") return pack::run_join(args);
  return pack::usage_error("unknown command '" + command + "'");
}
