// What the commands print: the texts shared by the reports of create, list,
// test and extract, the pieces of their JSON documents, and the exit codes.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>

#include "pack/kit/kit_reading.h"

namespace pack {

// Texts shared by the reports of create, list, test and extract.

// "stored", "10", "11", or "type N" for a method the extractor passes over.
std::string method_text(uint8_t method);

// Text from an archive as it may be printed: bytes outside printable ASCII
// (ESC and the other controls first of all) shown as \xNN, so that a name
// cannot drive the terminal.
std::string printable(const std::string& text);

// One row of a table that fits 80 columns: the name padded to `name_width`,
// then the figures; a longer name stands on a line of its own, with the
// figures on the next under their headings. Ends with a line end.
std::string table_row(const std::string& name, size_t name_width, const std::string& figures);

// "1 file", "7 files": the count and the noun that fits it.
std::string count_text(uint64_t count, const char* one, const char* many);

// Compressed size as a percentage of the original, "100%" for empty data.
std::string ratio_text(uint64_t compressed, uint64_t original);

// Prints "meldor-pack: " and the text to standard error; returns the exit
// code of a failure, so that commands can `return fail(...)`.
int fail(const std::string& text);

// Exit codes, the same for every command.
constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;  // damage found, or an entry or a file failed
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NOT_A_KIT = 3;  // no archive found, or the file cannot be read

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

// Pieces of the JSON documents that list and test print, one document per
// archive on a line of its own (JSON Lines).

// Goes up by one whenever a field changes its meaning or goes away; fields
// are only ever added within a version.
constexpr int JSON_FORMAT_VERSION = 1;

// Host text (a file name as given) as a JSON string, quotes included.
std::string json_host_string(const std::string& text);

// Stored text as a JSON string, quotes included: bytes from 0x80 as the
// characters a DOS screen shows, control bytes as \u escapes.
std::string json_string(std::string_view cp437);

// A method's name for scripts: "stored", "lzw_rle" (10), "huff_window"
// (11), or "unsupported" for one the extractor passes over.
const char* json_method_name(uint8_t method);

// The "damage" list of a walk.
std::string json_damage_list(const ArchiveInspection& scan);

// The document printed for an archive that could not be read or is no kit.
std::string json_error_document(const std::string& path, const std::string& error);

}  // namespace pack
