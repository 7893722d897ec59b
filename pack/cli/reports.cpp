#include "pack/cli/reports.h"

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
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      append_escaped_byte(shown, byte);
    }
  }
  return shown;
}

std::string table_row(const std::string& name, size_t name_width, const std::string& figures) {
  if (name.size() > name_width) return name + "\n" + std::string(name_width + 1, ' ') + figures + "\n";
  return name + std::string(name_width + 1 - name.size(), ' ') + figures + "\n";
}

std::string figures(const std::string& method, const std::string& packed, const std::string& original,
                    const std::string& ratio) {
  char text[64];
  std::snprintf(text, sizeof text, "%-7s %9s %9s %5s", method.c_str(), packed.c_str(), original.c_str(), ratio.c_str());
  return text;
}

std::string verdict_line(std::string_view word, const std::string& text) {
  constexpr size_t WORD_COLUMN = 8;
  std::string line(word);
  if (line.size() < WORD_COLUMN) line.resize(WORD_COLUMN, ' ');
  return line + " " + text + "\n";
}

std::string archive_heading(const std::string& path, bool first) {
  std::string heading = first ? "Archive: " : "\nArchive: ";
  heading += printable(path);
  heading += '\n';
  return heading;
}

std::string count_text(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string ratio_text(uint64_t compressed, uint64_t original) {
  if (original == 0) return "100%";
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
  const auto rank = [](int code) { return code == EXIT_FAILED ? EXIT_NOT_A_KIT + 1 : code; };
  return rank(next) > rank(so_far) ? next : so_far;
}

int not_a_kit(const std::string& text) {
  fail(text);
  return EXIT_NOT_A_KIT;
}

bool standard_output_lost() { return std::fflush(stdout) != 0 || std::ferror(stdout) != 0; }

int usage_error(const std::string& text) {
  tell(text);
  std::fputs("Try 'meldor-pack --help'.\n", stderr);
  return EXIT_USAGE;
}

std::string archive_shown(const std::string& path) { return path == "-" ? "standard input" : path; }

}  // namespace pack
