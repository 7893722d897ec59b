/*
 * Puts JSON together as plain text: a list of a walk's damage, or a whole document for an archive
 * that failed. Host text such as a path goes through json_host_string, while damage messages go
 * through json_string. The pieces carry their own quotes and brackets, so callers join them
 * without adding any.
 */
#include "pack/json_report.h"

#include <cstdio>

#include "pack/cp437_text.h"
#include "sfx/archive_format.h"

namespace pack {

std::string json_host_string(const std::string& text) {
  std::string json = "\"";
  // The cast in the control test below matters where char is signed: without it bytes from 0x80
  // would be negative, count as below 0x20 and be escaped. As it is, they pass through unchanged.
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
    // The message is appended after this buffer, so its length does not count against the 200
    // characters. before_entry counts from 0 and is printed from 1.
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
