/*
 * Holds the constant table of options and the lookups over it. Each row carries a set of commands
 * as bits, so one option can have several rows, and option_spec finds the one whose set holds the
 * command asked about. command_named and command_name translate between the typed word and the
 * enum value that picks the bit. Nothing here changes at run time, so the row pointers and the
 * span handed out stay valid for the whole program.
 */
#include "pack/cli/option_table.h"

namespace pack {
namespace {

// The bits follow the enum: CREATE is 1, LIST 2, TEST 4, EXTRACT 8, CONVERT 16 and JOIN 32, so the
// set of readers below is 2 + 4 + 8 + 16 = 30. A CommandSet has eight bits, which leaves room for
// two more commands before the type must grow.
constexpr CommandSet CREATE = command_bit(Command::CREATE);
constexpr CommandSet LIST = command_bit(Command::LIST);
constexpr CommandSet TEST = command_bit(Command::TEST);
constexpr CommandSet EXTRACT = command_bit(Command::EXTRACT);
constexpr CommandSet CONVERT = command_bit(Command::CONVERT);
constexpr CommandSet JOIN = command_bit(Command::JOIN);

// The commands that read a kit's entries.
constexpr CommandSet READERS = static_cast<CommandSet>(LIST | TEST | EXTRACT | CONVERT);

// A row for no command is no option of this build.
constexpr CommandSet HOST_COMMANDS = WINDOWS_COMMAND_LINE ? CommandSet{0} : CREATE;

// Names for the repeatable column, which would otherwise be a bare true or false between the
// value's name and the command set.
constexpr bool ONCE = false;
constexpr bool REPEATABLE = true;

// Within a command, options are shown in the order of this table.
constexpr OptionRow OPTIONS[] = {
    {Option::HELP, "--help", 'h', "", ONCE, EVERY_COMMAND, "the usage of meldor-pack or of one command"},

    {Option::HOST, "--host", 0, "", ONCE, HOST_COMMANDS, "a host self-extractor, with the host meldor"},
    {Option::STUB, "--stub", 0, "FILE", ONCE, CREATE, "the extractor program to join instead"},
    {Option::RAW, "--raw", 0, "", ONCE, CREATE, "write the bare archive, no program"},
    {Option::COMMENT, "--comment", 0, "TEXT", ONCE, CREATE,
     "the archive comment given as text (UTF-8; a line break in it starts a line), instead of --comment-file"},
    {Option::COMMENT_FILE, "--comment-file", 0, "FILE", ONCE, CREATE,
     "the archive comment, shown before \"Continue?\""},
    {Option::ENTRY_COMMENT, "--entry-comment", 0, "NAME=FILE", REPEATABLE, CREATE,
     "a comment shown before the entry NAME (its stored path and name, e.g. DOCS\\README.TXT) is extracted"},
    {Option::COMMENT_ENCODING, "--comment-encoding", 0, "ENCODING", ONCE, CREATE,
     "what comment files are written in, converted to code page 437, what a DOS screen shows: utf-8 (default), "
     "cp850, cp852, cp1250, cp1251, cp1252, iso-8859-1, iso-8859-2, iso-8859-15, or cp437 (bytes taken as they "
     "are); a byte-order mark of UTF-8 or UTF-16 wins"},
    {Option::METHOD, "--method", 0, "METHOD", ONCE, CREATE,
     "auto (default: the smallest of stored, 10 and 11), stored, 10 or 11"},
    {Option::BEST, "--best", 0, "", ONCE, CREATE, "smaller method 11 data, packed more slowly"},
    {Option::SWITCHES, "--switches", 0, "SWITCHES", ONCE, CREATE,
     "switches the kit applies as if typed before the user's own, as in \"/P /N\": /W overwrite, /P stored paths, "
     "/N no \"Continue?\" question; not given, a package with folders gets /P; \"\" for none (a flat kit); "
     "without /P a package with folders wants --flat"},
    {Option::FLAT, "--flat", 0, "", ONCE, CREATE,
     "a flat kit on purpose: every file into the one folder, no /P stored, two files of the same name refused"},
    {Option::DESTINATION, "--destination", 0, "DIR", ONCE, CREATE,
     "the DOS folder the kit extracts into when the user names none, such as C:\\GAME (at most 31 characters with "
     "its '\\'); a folder the user types wins"},
    {Option::VOLUME_SIZE, "--volume-size", 0, "SIZE", ONCE, CREATE,
     "split the package into kits of at most SIZE bytes (360k, 720k, 1.2m, 1440k, 2880k: what a formatted floppy "
     "holds; or bytes) named OUT's stem plus 1, 2, ... (SETUP1.EXE, ...), with whole files, and the batch file of "
     "the stem (SETUP.BAT) that runs them in turn; a package that fits one stays OUT"},
    {Option::DATE, "--date", 0, "DATE", ONCE, CREATE,
     "every entry dated DATE (\"1995-12-31 23:59:58\"); else SOURCE_DATE_EPOCH, when set, caps every file's time "
     "(taken in UTC), else the files' own times"},
    {Option::EXCLUDE, "--exclude", 0, "PATTERN", REPEATABLE, CREATE,
     "leave out files and folders whose name matches the shell pattern PATTERN (or whose path below INPUT does, "
     "when PATTERN holds a '/' or a '\\'; /NAME only NAME at the top)"},
    {Option::KEEP_JUNK, "--keep-junk", 0, "", ONCE, CREATE,
     "pack the usual junk too (Thumbs.db, desktop.ini, .DS_Store, *~, .git and the like), which is left out by default"},
    {Option::JOBS, "--jobs", 'j', "N", ONCE, CREATE,
     "pack N files at once (default: one per core); the kit is the same whatever N"},
    {Option::QUIET, "--quiet", 'q', "", ONCE, CREATE, "no table, only warnings and errors"},

    {Option::INCLUDE, "--include", 0, "PATTERN", REPEATABLE, READERS,
     "only the entries that match PATTERN (DOS wildcards, as NAME; against the stored path when PATTERN holds a '\\' "
     "or '/')"},
    {Option::EXCLUDE, "--exclude", 0, "PATTERN", REPEATABLE, READERS,
     "leave out the entries that match PATTERN, even those that --include or a NAME chose"},

    {Option::WIDE, "--wide", 0, "", ONCE, LIST,
     "kept for scripts that give it: no name is cut in any case"},
    {Option::TSV, "--tsv", 0, "", ONCE, LIST,
     "tab-separated rows, a heading row first: archive, path, method, packed, original, datetime, crc"},
    {Option::JSON, "--json", 0, "", ONCE, LIST, "one JSON document per archive, each on a line"},

    {Option::QUIET, "--quiet", 'q', "", ONCE, TEST, "only what failed and the summary"},
    {Option::JSON, "--json", 0, "", ONCE, TEST, "each entry's verdict, one JSON document per archive"},

    {Option::FOLDER, "--folder", 'd', "DIR", ONCE, EXTRACT, "the folder to extract into (default: the current)"},
    {Option::OVERWRITE, "--overwrite", 0, "", ONCE, EXTRACT,
     "overwrite existing files (default: ask: y yes, n no, A all, N none)"},
    {Option::NO_OVERWRITE, "--no-overwrite", 'n', "", ONCE, EXTRACT, "keep existing files"},
    {Option::TO_STANDARD_OUTPUT, "--to-stdout", 'p', "", ONCE, EXTRACT,
     "the entries' bytes to standard output, nothing else"},
    {Option::EACH, "--each", 0, "", ONCE, EXTRACT, "every ARCHIVE into DIR/NAME, NAME its file name without the extension"},
    {Option::KEEP_FOLDERS, "--keep-folders", 0, "", ONCE, EXTRACT,
     "with --each, every ARCHIVE into DIR/FOLDER/NAME, FOLDER the archive's folder as given (no root, no ..)"},
    {Option::KEEP_DAMAGED, "--keep-damaged", 0, "", ONCE, EXTRACT,
     "write an entry whose CRC or size is wrong as it expands, named in a line that says it is damaged"},
    {Option::JSON, "--json", 0, "", ONCE, EXTRACT,
     "a JSON line per entry (archive, path, verdict, problem) and one per archive with its summary, instead of the text"},
    {Option::QUIET, "--quiet", 'q', "", ONCE, EXTRACT, "no line per file written and no summary"},

    {Option::FORMAT, "--format", 0, "FMT", ONCE, CONVERT,
     "zip, tar, tar.gz (tgz), tar.xz, tar.bz2, tar.zst or 7z: what OUT's suffix names, wanted for - and --each"},
    {Option::EACH, "--each", 0, "", ONCE, CONVERT,
     "every ARCHIVE into DIR/NAME.FMT, NAME its file name without the extension"},
    {Option::KEEP_FOLDERS, "--keep-folders", 0, "", ONCE, CONVERT,
     "with --each, every ARCHIVE into DIR/FOLDER/NAME.FMT, FOLDER the archive's folder as given (no root, no ..)"},
    {Option::FOLDER, "--folder", 'd', "DIR", ONCE, CONVERT, "with --each, the folder to write into (default: the current)"},
    {Option::JSON, "--json", 0, "", ONCE, CONVERT,
     "a JSON line per entry (archive, path, verdict, problem) and one per archive with its summary, instead of the text"},
    {Option::QUIET, "--quiet", 'q', "", ONCE, CONVERT, "no summary line"},

    {Option::OUTPUT, "--output", 'o', "OUT", ONCE, JOIN, "the self-extractor to write"},
};

// Indexed by the enum's value, so the words must stand in the order of Command: "convert" at index
// 4 is Command::CONVERT. A new command needs its word here at the same place, and its entry in
// COMMANDS, from which EVERY_COMMAND takes its width.
constexpr std::string_view COMMAND_NAMES[] = {"create", "list", "test", "extract", "convert", "join"};

}  // namespace

// The view points at a string literal and so never dangles. The index is not checked: a value
// outside the enum's six would read past the array.
std::string_view command_name(Command command) { return COMMAND_NAMES[static_cast<size_t>(command)]; }

// Compares whole words with case kept, so "List" and "lis" name no command. It walks COMMANDS and
// asks command_name for each word, which keeps both directions on the one array.
std::optional<Command> command_named(std::string_view name) {
  for (const Command command : COMMANDS) {
    if (command_name(command) == name) return command;
  }
  return std::nullopt;
}

// Gives the rows of all commands mixed; a caller that wants those of one command has to test
// row.commands, as option_spec does. On Windows the --host row is among them with an empty set.
std::span<const OptionRow> option_table() { return OPTIONS; }

// An option with several rows is told apart by the bits. For Option::EXCLUDE and Command::LIST the
// row of create has 1 & 2 = 0 and is passed over, while the row of the readers has 30 & 2 = 2 and
// is returned. Should two rows fit, the first wins, so the sets of one option's rows must not
// overlap.
const OptionRow* option_spec(Option option, Command command) {
  for (const OptionRow& row : OPTIONS) {
    // A row with no bits set, as --host has in the Windows build, never passes this test, so no
    // command finds the option there.
    if (row.option == option && (row.commands & command_bit(command))) return &row;
  }
  return nullptr;
}

// Built from three columns in a fixed order: the short form if there is one, the long form, then
// the value's name if the option takes one. --folder of extract gives "-d, --folder DIR".
std::string option_label(const OptionRow& row) {
  std::string label;
  if (row.short_form != 0) label.append("-").append(1, row.short_form).append(", ");
  label.append(row.name);
  if (!row.value.empty()) label.append(" ").append(row.value);
  return label;
}

}  // namespace pack
