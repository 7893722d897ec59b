/*
 * Builds the texts that commands print, and sends their messages to standard error. The text
 * functions only return strings; the caller decides where they go. Messages all pass through
 * tell(), which adds the program's prefix, and fail, not_a_kit and usage_error also return the
 * exit code that belongs to the message. A table line is made in two steps: figures() lays out the
 * number columns, then table_row() puts the name before them.
 */
#include "pack/cli/reports.h"

#include <algorithm>
#include <cstdio>

#include "pack/kit/dates.h"
#include "pack/kit/texts.h"
#include "sfx/archive_format.h"

namespace pack {

std::string method_text(uint8_t method) {
  if (method == sfx::METHOD_STORED) return "stored";
  if (method == sfx::METHOD_LZW_RLE || method == sfx::METHOD_HUFF_WINDOW) return std::to_string(method);
  return "type " + std::to_string(method);
}

std::string printable(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    // Judged byte by byte, so a character of several bytes comes out as several escapes;
    // printable_path is the one that keeps UTF-8 letters.
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      append_escaped_byte(shown, byte);
    }
  }
  return shown;
}

namespace {

// The length of the UTF-8 sequence at `at` that encodes a character
// (shortest form, no surrogate, at most U+10FFFF) and its code point; 0
// when the bytes there are no such sequence.
size_t utf8_sequence(const std::string& text, size_t at, uint32_t& code) {
  const auto byte = [&text](size_t index) { return static_cast<uint8_t>(text[index]); };
  const uint8_t lead = byte(at);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  // The length is checked before any further byte is read, so a sequence cut off by the end of the
  // text is refused, not read past. A lead above F4 could only encode more than U+10FFFF.
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
  // The shift leaves just the lead's payload bits: for C3 A9 the length is 2, the mask 1F and the
  // code 3, and the next byte makes it (3 << 6) | 29 hex = E9.
  code = lead & (0x7F >> length);
  for (size_t next = 1; next < length; ++next) {
    if ((byte(at + next) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + next) & 0x3F);
  }
  // Smallest code that needs each length, indexed by the length. C0 80 decodes to 0, below 80 hex,
  // and is refused as an overlong form.
  constexpr uint32_t SHORTEST[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < SHORTEST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool is_control_character(uint32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029 ||
         (code >= 0x200E && code <= 0x200F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string printable_path(const std::string& path) {
  std::string shown;
  shown.reserve(path.size());
  for (size_t at = 0; at < path.size();) {
    uint32_t code = static_cast<uint8_t>(path[at]);
    const size_t length = code < 0x80 ? 1 : utf8_sequence(path, at, code);
    // An invalid byte is escaped alone and decoding resumes at the next one, while a control
    // character has its whole sequence escaped: C2 85 becomes two escapes.
    if (length == 0 || is_control_character(code)) {
      for (size_t index = 0; index < std::max<size_t>(length, 1); ++index) {
        append_escaped_byte(shown, static_cast<uint8_t>(path[at + index]));
      }
      at += std::max<size_t>(length, 1);
    } else {
      shown.append(path, at, length);
      at += length;
    }
  }
  return shown;
}

std::string table_row(const std::string& name, size_t name_width, const std::string& figures) {
  // Both forms start the figures at column name_width + 1, counted from 0. A name of exactly
  // name_width still fits, with one space after it.
  if (name.size() > name_width) return name + "\n" + std::string(name_width + 1, ' ') + figures + "\n";
  return name + std::string(name_width + 1 - name.size(), ' ') + figures + "\n";
}

std::string figures(const std::string& method, const std::string& packed, const std::string& original,
                    const std::string& ratio) {
  char text[64];
  // Headings and values share these widths, which keeps them aligned. A longer value pushes the
  // rest to the right, and snprintf cuts the row at 63 characters.
  std::snprintf(text, sizeof text, "%-7s %9s %9s %5s", method.c_str(), packed.c_str(), original.c_str(), ratio.c_str());
  return text;
}

std::string program_problem(const ProgramCheck& program) {
  switch (program.kind) {
    case ProgramCheck::CHANGED:
      return "the MELDOR.EXE this meldor-pack carries with " + count_text(program.changed_bytes, "byte", "bytes") +
             " changed, the first at offset " + std::to_string(program.first_changed);
    case ProgramCheck::UNKNOWN:
      return "not the MELDOR.EXE this meldor-pack carries (another build, the host meldor or a --stub), not checked";
    default: return {};
  }
}

std::string verdict_line(std::string_view word, const std::string& text) {
  constexpr size_t WORD_COLUMN = 8;
  std::string line(word);
  // Pads but never cuts: a word longer than the column moves its text to the right.
  if (line.size() < WORD_COLUMN) line.resize(WORD_COLUMN, ' ');
  return line + " " + text + "\n";
}

std::string archive_heading(const std::string& path, bool first) {
  std::string heading = first ? "Archive: " : "\nArchive: ";
  heading += printable_path(path);
  heading += '\n';
  return heading;
}

std::string count_text(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string ratio_text(uint64_t compressed, uint64_t original) {
  if (original == 0) return "100%";
  // Adding half the original rounds to the nearest percent: 2 of 3 bytes gives (200 + 1) / 3 = 67.
  return std::to_string((compressed * 100 + original / 2) / original) + "%";
}

std::string crc_text(const InspectedEntry& entry) {
  char crc[8];
  std::snprintf(crc, sizeof crc, "%04X", sfx::le16(entry.header.crc));
  return crc;
}

std::string datetime_text(const InspectedEntry& entry) {
  return dos_date_text(sfx::le16(entry.header.date)) + "T" + dos_time_text(sfx::le16(entry.header.time));
}

void tell(const std::string& text) { std::fprintf(stderr, "meldor-pack: %s\n", text.c_str()); }

void warn(const std::string& text) { tell("warning: " + text); }

int fail(const std::string& text) {
  tell(text);
  return EXIT_FAILED;
}

int worse_exit(int so_far, int next) {
  // Ranks EXIT_FAILED as 4, above EXIT_NOT_A_KIT, and leaves the other codes as they are. From 3
  // so far and 1 next the result is 1, and a later 3 does not replace it.
  const auto rank = [](int code) { return code == EXIT_FAILED ? EXIT_NOT_A_KIT + 1 : code; };
  return rank(next) > rank(so_far) ? next : so_far;
}

int not_a_kit(const std::string& text) {
  fail(text);
  return EXIT_NOT_A_KIT;
}

// The flush finds an error in what was still buffered; ferror also reports an earlier failed
// write, which a later successful flush would not show.
bool standard_output_lost() { return std::fflush(stdout) != 0 || std::ferror(stdout) != 0; }

int usage_error(const std::string& text) {
  tell(text);
  std::fputs("Try 'meldor-pack --help'.\n", stderr);
  return EXIT_USAGE;
}

std::string archive_shown(const std::string& path) { return path == "-" ? "standard input" : path; }

}  // namespace pack
