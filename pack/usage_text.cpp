#include "pack/usage_text.h"

#include <string_view>

namespace pack {
namespace {

struct CommandHelp {
  std::string_view name;
  std::string_view synopsis;
  std::string_view details;  // indented lines, each ending in a line end
};

constexpr CommandHelp COMMANDS[] = {
    {"create", "create [OPTIONS] OUT INPUT...",
     R"(    pack files and directories into a self-extractor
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
    Symbolic links to directories inside an INPUT are not followed.
)"},
    {"list", "list ARCHIVE",
     R"(    the entries, comments and any damage; ratio is the packed size as a
    percentage of the original
)"},
    {"test", "test ARCHIVE",
     R"(    expand every entry in memory and check its CRC
)"},
    {"extract", "extract ARCHIVE [-d DIR] [-o | -n] [NAME...]",
     R"(    extract (all, or the entries named) with stored paths and dates into
    DIR (default: the current folder); on an existing file ask, -o overwrite,
    -n keep it
)"},
    {"join", "join STUB ARCHIVE -o OUT",
     R"(    OUT = STUB followed by ARCHIVE, with the archive's offset written into
    the program's image fields
)"},
};

constexpr std::string_view ARCHIVE_NOTE = R"(ARCHIVE may be a raw archive, a self-extractor, or a DOS program with an
archive appended after its MZ image.
)";

constexpr std::string_view COMMON_NOTE = R"(An argument after -- is never an option, even when it begins with '-'.
Exit code: 0 on success; 1 on failure or damage found; 2 for a usage error.
)";

}  // namespace

std::string program_usage() {
  std::string text = "Usage: meldor-pack COMMAND [OPTIONS] ARGUMENTS\n\nCommands:\n";
  for (const CommandHelp& command : COMMANDS) {
    text.append("  ").append(command.synopsis).append("\n").append(command.details);
  }
  text.append("\n").append(ARCHIVE_NOTE).append(COMMON_NOTE);
  text.append("\nOptions: --help, --version; COMMAND --help for one command\n");
  return text;
}

std::string command_usage(const std::string& name) {
  for (const CommandHelp& command : COMMANDS) {
    if (command.name != name) continue;
    std::string text = "Usage: meldor-pack ";
    text.append(command.synopsis).append("\n").append(command.details).append("\n").append(COMMON_NOTE);
    return text;
  }
  return {};
}

}  // namespace pack
