// What the commands print, in one form for all of them: the texts of their
// reports and tables, a verdict on an entry, warnings, failures and the exit
// codes. Their JSON documents are in json_documents.h.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

#include "pack/kit/kit_program.h"
#include "pack/kit/kit_reading.h"

namespace pack {

// Texts shared by the reports of create, list, test and extract.

// "stored", "10", "11", or "type N" for a method the extractor passes over.
std::string method_text(uint8_t method);

// Text from an archive as it may be printed: bytes outside printable ASCII
// (ESC and the other controls first of all) shown as \xNN, so that a name
// cannot drive the terminal.
std::string printable(const std::string& text);

// A host path (UTF-8 on every platform) as it may be printed: shown as
// typed, letters beyond ASCII included, with \xNN only for bytes that are
// no UTF-8 and for control characters (C0, DEL, C1, the line and paragraph
// separators and the marks that turn the direction of text), which could
// drive the terminal or disguise the name.
std::string printable_path(const std::string& path);

// One row of a table that fits 80 columns: the name padded to `name_width`,
// then the figures; a longer name stands on a line of its own, with the
// figures on the next under their headings. Ends with a line end.
std::string table_row(const std::string& name, size_t name_width, const std::string& figures);

// The size columns of create's and list's tables (method, packed, original,
// ratio), the headings or an entry's figures.
std::string figures(const std::string& method, const std::string& packed, const std::string& original,
                    const std::string& ratio);

// What test says of a kit's program: "MELDOR.EXE of this meldor-pack, byte
// for byte", what changed in it, or that it is not known.
std::string program_problem(const ProgramCheck& program);

// One line of a verdict, as every command gives it for an entry, a file or
// a damage: the word ("OK", "BAD", "written", "kept", "refused", "damaged",
// "missing", "skipped") in a column of its own, then what it is about. Ends
// with a line end.
std::string verdict_line(std::string_view word, const std::string& text);

// The line above each archive's report when a command reads several:
// "Archive: " and its name, after an empty line unless it is the first.
std::string archive_heading(const std::string& path, bool first);

// "1 file", "7 files": the count and the noun that fits it.
std::string count_text(uint64_t count, const char* one, const char* many);

// Compressed size as a percentage of the original, "100%" for empty data.
std::string ratio_text(uint64_t compressed, uint64_t original);

// An entry's CRC as four hexadecimal digits, and its date and time in the
// ISO 8601 form (1994-03-09T08:15:20, DOS local time).
std::string crc_text(const InspectedEntry& entry);
std::string datetime_text(const InspectedEntry& entry);

// Every message to standard error begins with "meldor-pack: ", a warning's
// with "meldor-pack: warning: ".

// A message that is neither a failure nor a warning (what create removed).
void tell(const std::string& text);

void warn(const std::string& text);

// Tells the text; returns the exit code of a failure, so that commands can
// `return fail(...)`.
int fail(const std::string& text);

// Exit codes, the same for every command.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;  // damage found, or an entry or a file failed
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NOT_A_KIT = 3;  // no archive found, or the file cannot be read

// The exit code of a command over several archives, given the code so far
// and the next archive's: damage or a failure (1) in any archive outranks
// a file that is no kit (3), which outranks success, so that a batch of
// kits with one stray file still reports the damaged kit among them.
int worse_exit(int so_far, int next);

// As fail(), for a file that is no kit or cannot be read.
int not_a_kit(const std::string& text);

// Whether some of what was printed to standard output could not be written
// (its reader gone, a full disk); flushes it first. A command that writes a
// file asks before the file takes its name, so that a report cut short
// leaves no file behind.
bool standard_output_lost();
constexpr const char* STANDARD_OUTPUT_LOST = "cannot write to standard output";

// Reports a mistake in the command line; returns the usage exit code.
int usage_error(const std::string& text);

// An ARCHIVE argument as a message names it: "-" as standard input.
std::string archive_shown(const std::string& path);

}  // namespace pack
