#include "pack/cli/reports.h"

#include <cstdio>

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

std::string count_text(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string ratio_text(uint64_t compressed, uint64_t original) {
  if (original == 0) return "100%";
  return std::to_string((compressed * 100 + original / 2) / original) + "%";
}

int fail(const std::string& text) {
  std::fprintf(stderr, "meldor-pack: %s\n", text.c_str());
  return EXIT_FAILED;
}

int not_a_kit(const std::string& text) {
  fail(text);
  return EXIT_NOT_A_KIT;
}

bool standard_output_lost() { return std::fflush(stdout) != 0 || std::ferror(stdout) != 0; }

int usage_error(const std::string& text) {
  std::fprintf(stderr, "meldor-pack: %s\nTry 'meldor-pack --help'.\n", text.c_str());
  return EXIT_USAGE;
}

std::string json_host_string(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<uint8_t>(c));
      json += escape;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// The glyphs are all bytes from 0x80, which a host string keeps as they are.
std::string json_string(std::string_view cp437) { return json_host_string(utf8_of_cp437(cp437)); }

const char* json_method_name(uint8_t method) {
  switch (method) {
    case sfx::METHOD_STORED: return "stored";
    case sfx::METHOD_LZW_RLE: return "lzw_rle";
    case sfx::METHOD_HUFF_WINDOW: return "huff_window";
  }
  return "unsupported";
}

std::string json_damage_list(const ArchiveInspection& scan) {
  std::string json = "[";
  for (size_t index = 0; index < scan.damage.size(); ++index) {
    const DamageReport& damage = scan.damage[index];
    const bool in_records = damage.kind != sfx::WalkDamage::ENTRY_HEADER;
    char item[200];
    std::snprintf(item, sizeof item,
                  "%s{\"kind\": \"%s\", \"header\": \"%s\", \"offset\": %u, \"skipped\": %u, \"before_entry\": %zu, "
                  "\"message\": ",
                  index ? ", " : "", damage_kind_name(damage.kind), in_records ? "record" : "entry", damage.pos,
                  damage.resynchronised ? damage.skipped : 0u, damage.before_entry + 1);
    json += item;
    json += json_string(damage_text(damage)) + "}";
  }
  return json + "]";
}

std::string json_error_document(const std::string& path, const std::string& error) {
  return "{\"format_version\": " + std::to_string(JSON_FORMAT_VERSION) + ", \"archive\": " + json_host_string(path) +
         ", \"error\": " + json_host_string(error) + "}\n";
}

}  // namespace pack
