/*
 * Puts the help texts together from fixed prose and the option table. Each command has a row in
 * COMMAND_HELP; command_text() joins its synopsis and prose with the lines option_lines() makes
 * from the table, so an option's wording is kept there and not here. program_usage() strings all
 * the commands together, while command_usage() picks one. Both add the common notes, and wrapped()
 * does the line breaking for option help and for the note on what the build lacks.
 */
#include "pack/cli/usage_text.h"

#include <algorithm>
#include <string_view>

#include "pack/cli/option_table.h"
#include "pack/kit/zip_tar.h"

namespace pack {
namespace {

// A command's help around its options, which come from the option table.
struct CommandHelp {
  // Both the key command_usage() searches by and the choice of rows taken from the option table.
  Command command;
  // Has no line end of its own: command_text() adds it, and the callers put their own lead before
  // it.
  std::string_view synopsis;
  std::string_view about;  // indented lines before the options, each ending in a line end
  std::string_view notes;  // indented lines after them
};

// The order here is the order in the program's help. The raw strings are printed as they stand, so
// their indentation and line breaks must be kept to width by hand.
constexpr CommandHelp COMMAND_HELP[] = {
    {Command::CREATE, "create [OPTIONS] OUT INPUT...",
     R"(    pack files and directories into a self-extractor: by default a DOS
    program (MELDOR.EXE, carried inside meldor-pack) to run on a DOS machine,
    in DOSBox or in a DOS window
)",
     R"(    A file goes in under its own name. A directory's files go in with stored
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
    {Command::LIST, "list [OPTIONS] ARCHIVE...",
     R"(    the entries, comments and any damage, with its offset; ratio is the
    packed size as a percentage of the original; a name too long for its
    column stands in full on a line of its own, its figures below
)",
     ""},
    {Command::TEST, "test [OPTIONS] ARCHIVE...",
     R"(    expand every entry in memory and check its CRC and size; report every
    damage the extractor would meet, and a record area without its closing
    record (the kit may have been cut short)
)",
     ""},
    {Command::EXTRACT, "extract [OPTIONS] ARCHIVE [NAME...] | --each ARCHIVE...",
     R"(    extract (all, or the entries named) with stored paths and dates into
    DIR; NAME, as PATTERN, may hold DOS wildcards (*.TXT, DATA\*.*, *,
    LEVEL?.DAT) and is matched against the name alone, or with a '\' or '/'
    against the whole path
)",
     ""},
    {Command::CONVERT, "convert [OPTIONS] ARCHIVE OUT | --each --format FMT ARCHIVE...",
     R"(    the kit's files with their stored paths and dates into OUT, a zip,
    tar, .tar.gz (.tgz), .tar.xz, .tar.bz2, .tar.zst or .7z by its suffix
    (- and --format FMT: to standard output); the archive comment
    becomes the zip's comment, entry comments the tar's user.xdg.comment
    attributes; a damaged kit converts what is sound
)",
     ""},
    {Command::JOIN, "join STUB ARCHIVE -o OUT",
     R"(    OUT = STUB followed by ARCHIVE, with the archive's offset written into
    the program's image fields
)",
     ""},
};

constexpr size_t OPTION_INDENT = 4;
constexpr size_t HELP_COLUMN = 26;
// With the help starting at column 26, each line has room for 51 characters of it.
constexpr size_t OPTION_WIDTH = 77;
constexpr size_t NOTE_WIDTH = 76;

// The text's words on lines that start at `column` and end by `width`, the
// first after `first` (which already stands on it).
std::string wrapped(std::string first, std::string_view text, size_t column, size_t width) {
  std::string out;
  // The parameter is a copy, so it serves as the line being filled.
  std::string& line = first;
  size_t at = 0;
  while (at < text.size()) {
    // The last word has no space after it; the minimum turns npos into the end of the text.
    const size_t space = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, space - at);
    // A line longer than `column` already holds something, so the next word needs a space or a new
    // line. At exactly `column` the word follows directly, and one too long for the width stands
    // there uncut, since breaking again would only add an empty line.
    if (line.size() > column && line.size() + 1 + word.size() > width) {
      out.append(line).append("\n");
      line.assign(column, ' ');
    } else if (line.size() > column) {
      line.push_back(' ');
    }
    line.append(word);
    at = space + 1;
  }
  return out.append(line).append("\n");
}

// The option lines of a command, in the order of the table. An option that
// every command takes (--help) is told once for the whole program.
std::string option_lines(Command command) {
  std::string text;
  for (const OptionRow& row : option_table()) {
    // `commands` is a set of bits, one for each command, so one row can serve several of them.
    if (!(row.commands & command_bit(command)) || row.commands == EVERY_COMMAND) continue;
    std::string line = std::string(OPTION_INDENT, ' ') + option_label(row);
    // At least one space must separate label and help: with the indent of 4, a label of 21
    // characters still shares the line, and one of 22 gets a line to itself.
    if (line.size() + 1 > HELP_COLUMN) {
      text.append(line).append("\n");
      line.clear();
    }
    // Fills up to the help column, or makes a blank lead when the label went out above. wrapped()
    // relies on this exact length to set the first word without another space.
    line.resize(HELP_COLUMN, ' ');
    std::string help(row.help);
    if (row.repeatable) help += "; may be given more than once";
    text.append(wrapped(line, help, HELP_COLUMN, OPTION_WIDTH));
  }
  return text;
}

std::string command_text(const CommandHelp& help) {
  // Nothing is put between the parts after the synopsis, so `about` and `notes` must bring their
  // own line ends.
  return std::string(help.synopsis).append("\n").append(help.about).append(option_lines(help.command)).append(help.notes);
}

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
  // Column 0 lets continuation lines begin at the left edge. The joined string is a temporary that
  // lives until wrapped() has returned its own copy.
  return wrapped("Not in this build:", std::string(missing) + ".", 0, NOTE_WIDTH);
}

}  // namespace

std::string program_usage() {
  std::string text = "Usage: meldor-pack COMMAND [OPTIONS] ARGUMENTS\n\nCommands:\n";
  for (const CommandHelp& help : COMMAND_HELP) text.append("  ").append(command_text(help));
  text.append("\n").append(ARCHIVE_NOTE).append(COMMON_NOTE);
  if (const std::string note = left_out_note(); !note.empty()) text.append("\n").append(note);
  // The /? form is mentioned only where WINDOWS_COMMAND_LINE is set.
  text.append(WINDOWS_COMMAND_LINE ? "\nOptions: --help (or /?), --version; COMMAND --help (or /?) for one command\n"
                                   : "\nOptions: --help, --version; COMMAND --help for one command\n");
  return text;
}

std::string command_usage(Command command) {
  for (const CommandHelp& help : COMMAND_HELP) {
    if (help.command != command) continue;
    std::string text = "Usage: meldor-pack " + command_text(help) + "\n" + std::string(COMMON_NOTE);
    // Only these two commands show the note on their own page; the whole program's help shows it
    // regardless.
    if (command == Command::CREATE || command == Command::CONVERT) {
      if (const std::string note = left_out_note(); !note.empty()) text.append("\n").append(note);
    }
    return text;
  }
  // Reached only for a command without a row in COMMAND_HELP, which then has an empty help text.
  return {};
}

}  // namespace pack
