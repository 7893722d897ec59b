#include "pack/cli/usage_text.h"

#include <algorithm>
#include <string_view>

#include "pack/kit/zip_tar.h"

namespace pack {
namespace {

struct CommandHelp {
  std::string_view name;
  std::string_view synopsis;
  std::string_view details;  // indented lines, each ending in a line end
};

constexpr CommandHelp COMMANDS[] = {
    {"create", "create [OPTIONS] OUT INPUT...",
     R"(    pack files and directories into a self-extractor: by default a DOS
    program (MELDOR.EXE, carried inside meldor-pack) to run on a DOS machine,
    in DOSBox or in a DOS window
    --host                a host self-extractor, with the host meldor
    --stub FILE           the extractor program to join instead
    --raw                 write the bare archive, no program
    --comment-file FILE   the archive comment, shown before "Continue?"
    --entry-comment NAME=FILE
                          a comment shown before the entry NAME (its stored
                          path and name, e.g. DOCS\README.TXT) is extracted;
                          may be given more than once
    --comment-encoding E  utf-8 (default: converted to code page 437, what a
                          DOS screen shows) or cp437 (bytes taken as they are)
    --method M            auto (default: the smallest of stored, 10 and 11),
                          stored, 10 or 11
    --best                smaller method 11 data, packed more slowly
    --switches "/P /N"    switches the kit applies as if typed before the
                          user's own: /W overwrite, /P stored paths, /N no
                          "Continue?" question; not given, a package with
                          folders gets /P; "" for none (a flat kit)
    --destination DIR     the DOS folder the kit extracts into when the user
                          names none, such as C:\GAME (at most 31 characters
                          with its '\'); a folder the user types wins
    --volume-size SIZE    split the package into kits of at most SIZE bytes
                          (360k, 720k, 1.2m, 1440k, 2880k: what a formatted
                          floppy holds; or bytes) named OUT's stem plus 1, 2,
                          ... (SETUP1.EXE, ...), with whole files, and the
                          batch file of the stem (SETUP.BAT) that runs them
                          in turn; a package that fits one stays OUT
    --date DATE           every entry dated DATE ("1995-12-31 23:59:58");
                          else SOURCE_DATE_EPOCH, when set, caps every file's
                          time (taken in UTC), else the files' own times
    --exclude GLOB        leave out files and folders whose name matches GLOB
                          (or whose path below INPUT does, when GLOB holds a
                          '/'); may be given more than once
    -j, --jobs N          pack N files at once (default: one per core); the
                          kit is the same whatever N
    -q, --quiet           no table, only warnings and errors
    A file goes in under its own name. A directory's files go in with stored
    paths for its subdirectories: at the package's root when it is the only
    INPUT, else under the directory's own name. INPUT may be DOSPATH=HOSTPATH
    to store HOSTPATH elsewhere: a file renamed (INFO.TXT=docs/readme.md, or
    DOCS\=notes.txt to keep its name), a directory placed (GAMES\TOUR=out,
    or =out for the root). A .zip, .tar, .tar.gz or .tgz INPUT goes in as the
    files it holds, with their dates, at the root or below DOSPATH\ (kept
    whole under a file's DOSPATH: GAME.ZIP=game.zip). Names must be DOS
    names (at most 8 characters, a dot, at most 3; no spaces): rename the
    others or leave them out with --exclude. They are written in capitals.
    Symbolic links to directories inside an INPUT are not followed.
)"},
    {"list", "list [--json | --tsv] [--wide] ARCHIVE...",
     R"(    the entries, comments and any damage, with its offset; ratio is the
    packed size as a percentage of the original; a name too long for its
    column is cut at the front (...)
    --wide                a name column as wide as the longest name
    --tsv                 tab-separated rows, a heading row first: archive,
                          path, method, packed, original, datetime, crc
    --json                one JSON document per archive, each on a line
)"},
    {"test", "test [-q] [--json] ARCHIVE...",
     R"(    expand every entry in memory and check its CRC and size; report every
    damage the extractor would meet, and a record area without its closing
    record (the kit may have been cut short)
    -q, --quiet           only what failed and the summary
    --json                each entry's verdict, one JSON document per archive
)"},
    {"extract", "extract [OPTIONS] ARCHIVE [NAME...] | --each ARCHIVE...",
     R"(    extract (all, or the entries named) with stored paths and dates into
    DIR; NAME may hold DOS wildcards (*.TXT, DATA\*.*, LEVEL?.DAT) and is
    matched against the name alone, or with a '\' against the whole path
    -d DIR                the folder to extract into (default: the current)
    -o, -n                overwrite existing files, or keep them (default:
                          ask: y yes, n no, A all, N none)
    -p                    the entries' bytes to standard output, nothing else
    --each                every ARCHIVE into DIR/NAME, NAME its file name
                          without the extension
    --keep-damaged        write an entry whose CRC or size is wrong as it
                          expands, named in a line that says it is damaged
    -q, --quiet           no line per file written and no summary
)"},
    {"convert", "convert [-q] ARCHIVE OUT",
     R"(    the kit's files with their stored paths and dates into OUT, a zip,
    tar, .tar.gz (.tgz) or .tar.xz by its suffix; the archive comment
    becomes the zip's comment, entry comments the tar's user.xdg.comment
    attributes; a damaged kit converts what is sound
    -q, --quiet           no summary line
)"},
    {"join", "join STUB ARCHIVE -o OUT",
     R"(    OUT = STUB followed by ARCHIVE, with the archive's offset written into
    the program's image fields
)"},
};

constexpr std::string_view ARCHIVE_NOTE = R"(ARCHIVE may be a raw archive, a self-extractor, or a DOS program with an
archive appended after its MZ image; - reads it from standard input.
)";

constexpr std::string_view COMMON_NOTE = R"(An argument after -- is never an option, even when it begins with '-'.
Exit codes, the same for every command (with several archives, the highest
of theirs):
  0  success: the kit is sound
  1  damage found, or an entry or a file failed
  2  usage error
  3  not a kit (no archive where the program says it starts, or no program
     at all), or the file cannot be read
)";

// What this build leaves out, as a note wrapped to the width of the rest;
// empty when it has everything.
std::string left_out_note() {
  const std::string_view missing = zip_tar_missing();
  if (missing.empty()) return {};
  constexpr size_t WIDTH = 76;
  std::string text;
  std::string line = "Not in this build:";
  size_t at = 0;
  while (at < missing.size()) {
    const size_t space = std::min(missing.find(' ', at), missing.size());
    const std::string_view word = missing.substr(at, space - at);
    if (line.size() + 1 + word.size() > WIDTH) {
      text.append(line).append("\n");
      line.clear();
    } else {
      line.push_back(' ');
    }
    line.append(word);
    at = space + 1;
  }
  return text.append(line).append(".\n");
}

}  // namespace

std::string program_usage() {
  std::string text = "Usage: meldor-pack COMMAND [OPTIONS] ARGUMENTS\n\nCommands:\n";
  for (const CommandHelp& command : COMMANDS) {
    text.append("  ").append(command.synopsis).append("\n").append(command.details);
  }
  text.append("\n").append(ARCHIVE_NOTE).append(COMMON_NOTE);
  if (const std::string note = left_out_note(); !note.empty()) text.append("\n").append(note);
  text.append("\nOptions: --help, --version; COMMAND --help for one command\n");
  return text;
}

std::string command_usage(const std::string& name) {
  for (const CommandHelp& command : COMMANDS) {
    if (command.name != name) continue;
    std::string text = "Usage: meldor-pack ";
    text.append(command.synopsis).append("\n").append(command.details).append("\n").append(COMMON_NOTE);
    if (name == "create" || name == "convert") {
      if (const std::string note = left_out_note(); !note.empty()) text.append("\n").append(note);
    }
    return text;
  }
  return {};
}

}  // namespace pack
