// meldor-pack list: the entries, comments and damage the extractor finds,
// as a table that fits 80 columns or, with --json, for scripts.
#include <cstdio>

#include "pack/archive_file.h"
#include "pack/commands.h"
#include "pack/cp437_text.h"
#include "pack/dos_time.h"
#include "pack/option_values.h"
#include "pack/report_format.h"

namespace pack {
namespace {

constexpr size_t NAME_WIDTH = 20;

// Comment text with its CR LF line ends shown as host lines, indented, in
// UTF-8 with control bytes escaped.
void print_comment(const std::string& text, const char* indent) {
  std::string line;
  for (size_t at = 0; at <= text.size(); ++at) {
    if (at == text.size() || text[at] == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::printf("%s%s\n", indent, utf8_for_terminal(line).c_str());
      line.clear();
    } else {
      line += text[at];
    }
  }
}

// Each damage met before the entry: what the extractor prints for it, then
// what it is and where.
void print_damage_before(const ArchiveInspection& scan, size_t entry_index) {
  for (const DamageReport& damage : scan.damage) {
    if (damage.before_entry != entry_index) continue;
    for (const std::string& line : damage_lines(damage)) std::printf("! %s\n", line.c_str());
    std::printf("! %s\n", damage_text(damage).c_str());
  }
}

std::string figures(const char* method, const char* packed, const char* original, const char* ratio,
                    const char* date, const char* time, const char* crc) {
  char text[96];
  std::snprintf(text, sizeof text, "%-7s %9s %9s %5s %-10s %-8s %s", method, packed, original, ratio, date, time, crc);
  return text;
}

void print_table(const ArchiveInspection& scan) {
  for (const std::string& comment : scan.archive_comments) {
    std::printf("Archive comment:\n");
    print_comment(comment, "  ");
  }
  std::fputs(table_row("Name", NAME_WIDTH, figures("Method", "Packed", "Original", "Ratio", "Date", "Time", "CRC")).c_str(),
             stdout);
  uint64_t total_packed = 0;
  uint64_t total_original = 0;
  for (size_t index = 0; index < scan.entries.size(); ++index) {
    print_damage_before(scan, index);
    const InspectedEntry& entry = scan.entries[index];
    const uint32_t packed = sfx::le32(entry.header.compressed_size);
    const uint32_t original = sfx::le32(entry.header.original_size);
    char crc[8];
    std::snprintf(crc, sizeof crc, "%04X", sfx::le16(entry.header.crc));
    std::fputs(table_row(printable(archive_name(entry)), NAME_WIDTH,
                         figures(method_text(entry.header.method).c_str(), std::to_string(packed).c_str(),
                                 std::to_string(original).c_str(), ratio_text(packed, original).c_str(),
                                 dos_date_text(sfx::le16(entry.header.date)).c_str(),
                                 dos_time_text(sfx::le16(entry.header.time)).c_str(), crc))
                   .c_str(),
               stdout);
    for (const std::string& comment : entry.comments) print_comment(comment, "    | ");
    total_packed += packed;
    total_original += original;
  }
  print_damage_before(scan, scan.entries.size());
  std::printf("%s, %llu bytes packed into %llu (%s)\n", count_text(scan.entries.size(), "entry", "entries").c_str(),
              static_cast<unsigned long long>(total_original), static_cast<unsigned long long>(total_packed),
              ratio_text(total_packed, total_original).c_str());
}

std::string json_list(const std::vector<std::string>& texts) {
  std::string json = "[";
  for (size_t at = 0; at < texts.size(); ++at) json += (at ? ", " : "") + json_string(texts[at]);
  return json + "]";
}

void print_json(const ArchiveFile& archive) {
  const ArchiveInspection& scan = archive.scan;
  std::printf("{\n  \"archive_offset\": %u,\n  \"comments\": %s,\n  \"entries\": [", archive.archive_offset,
              json_list(scan.archive_comments).c_str());
  for (size_t index = 0; index < scan.entries.size(); ++index) {
    const InspectedEntry& entry = scan.entries[index];
    char crc[8];
    std::snprintf(crc, sizeof crc, "%04X", sfx::le16(entry.header.crc));
    std::printf("%s\n    {\"name\": %s, \"stored_path\": %s, \"method\": %u, \"packed\": %u, \"original\": %u, "
                "\"date\": \"%s\", \"time\": \"%s\", \"crc\": \"%s\", \"offset\": %u, \"comments\": %s}",
                index ? "," : "", json_string(entry.name).c_str(), json_string(entry.stored_path).c_str(),
                entry.header.method, sfx::le32(entry.header.compressed_size), sfx::le32(entry.header.original_size),
                dos_date_text(sfx::le16(entry.header.date)).c_str(), dos_time_text(sfx::le16(entry.header.time)).c_str(),
                crc, entry.header_pos, json_list(entry.comments).c_str());
  }
  std::printf("%s],\n  \"damage\": [", scan.entries.empty() ? "" : "\n  ");
  for (size_t index = 0; index < scan.damage.size(); ++index) {
    const DamageReport& damage = scan.damage[index];
    const bool in_records = damage.kind != sfx::WalkDamage::ENTRY_HEADER;
    std::printf("%s\n    {\"kind\": \"%s\", \"header\": \"%s\", \"offset\": %u, \"skipped\": %u, "
                "\"before_entry\": %zu, \"message\": %s}",
                index ? "," : "", damage_kind_name(damage.kind), in_records ? "record" : "entry", damage.pos,
                damage.resynchronised ? damage.skipped : 0u, damage.before_entry + 1,
                json_string(damage_text(damage)).c_str());
  }
  std::printf("%s]\n}\n", scan.damage.empty() ? "" : "\n  ");
}

}  // namespace

int run_list(const Arguments& all_args) {
  Arguments args;
  bool json = false;
  const ArgumentParts parts = split_at_end_of_options(all_args);
  for (const std::string& arg : parts.options) {
    if (arg == "--json") {
      json = true;
    } else {
      args.push_back(arg);
    }
  }
  if (!parts.positional.empty()) {
    args.push_back("--");
    args.insert(args.end(), parts.positional.begin(), parts.positional.end());
  }
  std::string path;
  if (const int usage = take_archive_argument(args, "list", path)) return usage;
  const ArchiveFile archive = open_archive(path);
  if (!archive.error.empty()) {
    if (json) std::printf("{\n  \"error\": %s\n}\n", json_string(archive.error).c_str());
    return not_a_kit(archive.error);
  }
  if (json) {
    print_json(archive);
  } else {
    print_table(archive.scan);
  }
  if (!archive.scan.damage.empty()) return fail(path + ": the archive is damaged");
  return EXIT_OK;
}

}  // namespace pack
