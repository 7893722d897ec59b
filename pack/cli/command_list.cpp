// meldor-pack list: the entries, comments and damage the extractor finds in
// each archive, as a table that fits 80 columns, as tab-separated rows, or
// as JSON for scripts.
#include <algorithm>
#include <cstdio>

#include "pack/cli/commands.h"
#include "pack/kit/dates.h"
#include "pack/kit/kit_reading.h"
#include "pack/cli/options.h"
#include "pack/cli/reports.h"
#include "pack/kit/texts.h"

namespace pack {
namespace {

constexpr size_t NAME_WIDTH = 20;
constexpr const char* CUT_MARK = "...";

std::string crc_text(const InspectedEntry& entry) {
  char crc[8];
  std::snprintf(crc, sizeof crc, "%04X", sfx::le16(entry.header.crc));
  return crc;
}

std::string datetime_text(const InspectedEntry& entry) {
  return dos_date_text(sfx::le16(entry.header.date)) + "T" + dos_time_text(sfx::le16(entry.header.time));
}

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

// A name longer than the column keeps its end, where the file's own name
// stands, after a mark that shows it was cut.
std::string fitted(const std::string& name, size_t width) {
  if (name.size() <= width) return name + std::string(width - name.size(), ' ');
  const size_t mark = std::string_view(CUT_MARK).size();
  return CUT_MARK + name.substr(name.size() - (width - mark));
}

void print_table(const ArchiveFile& archive, bool wide) {
  const ArchiveInspection& scan = archive.scan;
  const KitDefaults& defaults = archive.defaults;
  if (defaults.switches != 0 || !defaults.destination.empty()) {
    // What the kit applies unless the user's command line says otherwise.
    std::printf("Kit defaults: switches %s, destination %s\n",
                defaults.switches != 0 ? switches_text(defaults.switches).c_str() : "none",
                defaults.destination.empty() ? "none" : printable(defaults.destination).c_str());
  }
  size_t width = NAME_WIDTH;
  if (wide) {
    for (const InspectedEntry& entry : scan.entries) width = std::max(width, printable(archive_name(entry)).size());
  }
  for (const std::string& comment : scan.archive_comments) {
    std::printf("Archive comment:\n");
    print_comment(comment, "  ");
  }
  std::printf("%s %s\n", fitted("Name", width).c_str(),
              figures("Method", "Packed", "Original", "Ratio", "Date", "Time", "CRC").c_str());
  uint64_t total_packed = 0;
  uint64_t total_original = 0;
  for (size_t index = 0; index < scan.entries.size(); ++index) {
    print_damage_before(scan, index);
    const InspectedEntry& entry = scan.entries[index];
    const uint32_t packed = sfx::le32(entry.header.compressed_size);
    const uint32_t original = sfx::le32(entry.header.original_size);
    std::printf("%s %s\n", fitted(printable(archive_name(entry)), width).c_str(),
                figures(method_text(entry.header.method).c_str(), std::to_string(packed).c_str(),
                        std::to_string(original).c_str(), ratio_text(packed, original).c_str(),
                        dos_date_text(sfx::le16(entry.header.date)).c_str(),
                        dos_time_text(sfx::le16(entry.header.time)).c_str(), crc_text(entry).c_str())
                    .c_str());
    for (const std::string& comment : entry.comments) print_comment(comment, "    | ");
    total_packed += packed;
    total_original += original;
  }
  print_damage_before(scan, scan.entries.size());
  std::printf("%s, %llu bytes packed into %llu (%s)\n", count_text(scan.entries.size(), "entry", "entries").c_str(),
              static_cast<unsigned long long>(total_original), static_cast<unsigned long long>(total_packed),
              ratio_text(total_packed, total_original).c_str());
}

constexpr const char* TSV_HEADINGS = "archive\tpath\tmethod\tpacked\toriginal\tdatetime\tcrc\n";

// One row per entry; damage goes to standard error, so that every row
// stays an entry.
void print_tsv(const std::string& path, const ArchiveInspection& scan) {
  const std::string archive = printable(path);
  for (const InspectedEntry& entry : scan.entries) {
    std::printf("%s\t%s\t%s\t%u\t%u\t%s\t%s\n", archive.c_str(), printable(written_name(entry)).c_str(),
                method_text(entry.header.method).c_str(), sfx::le32(entry.header.compressed_size),
                sfx::le32(entry.header.original_size), datetime_text(entry).c_str(), crc_text(entry).c_str());
  }
  for (const DamageReport& damage : scan.damage) {
    std::fprintf(stderr, "meldor-pack: %s: %s\n", archive.c_str(), damage_text(damage).c_str());
  }
}

std::string json_list(const std::vector<std::string>& texts) {
  std::string json = "[";
  for (size_t at = 0; at < texts.size(); ++at) json += (at ? ", " : "") + json_string(texts[at]);
  return json + "]";
}

// One document on one line, so that several archives give JSON Lines.
void print_json(const std::string& path, const ArchiveFile& archive) {
  const ArchiveInspection& scan = archive.scan;
  std::printf("{\"format_version\": %d, \"archive\": %s, \"archive_offset\": %u, \"switches\": %s, "
              "\"destination\": %s, \"comments\": %s, \"entries\": [",
              JSON_FORMAT_VERSION, json_host_string(path).c_str(), archive.archive_offset,
              json_string(switches_text(archive.defaults.switches)).c_str(),
              json_string(archive.defaults.destination).c_str(), json_list(scan.archive_comments).c_str());
  for (size_t index = 0; index < scan.entries.size(); ++index) {
    const InspectedEntry& entry = scan.entries[index];
    std::printf("%s{\"path\": %s, \"name\": %s, \"stored_path\": %s, \"method\": %u, \"method_name\": \"%s\", "
                "\"packed\": %u, \"original\": %u, \"date\": \"%s\", \"time\": \"%s\", \"datetime\": \"%s\", "
                "\"crc\": \"%s\", \"offset\": %u, \"comments\": %s}",
                index ? ", " : "", json_string(written_name(entry)).c_str(), json_string(entry.name).c_str(),
                json_string(entry.stored_path).c_str(), entry.header.method, json_method_name(entry.header.method),
                sfx::le32(entry.header.compressed_size), sfx::le32(entry.header.original_size),
                dos_date_text(sfx::le16(entry.header.date)).c_str(), dos_time_text(sfx::le16(entry.header.time)).c_str(),
                datetime_text(entry).c_str(), crc_text(entry).c_str(), entry.header_pos,
                json_list(entry.comments).c_str());
  }
  std::printf("], \"damage\": %s}\n", json_damage_list(scan).c_str());
}

int list_one(const std::string& path, const ListOptions& options) {
  const ArchiveFile archive = open_archive(path);
  if (!archive.error.empty()) {
    if (options.style == ListStyle::JSON) std::fputs(json_error_document(path, archive.error).c_str(), stdout);
    std::fflush(stdout);
    return not_a_kit(archive.error);
  }
  switch (options.style) {
    case ListStyle::TABLE: print_table(archive, options.wide); break;
    case ListStyle::TSV: print_tsv(path, archive.scan); break;
    case ListStyle::JSON: print_json(path, archive); break;
  }
  std::fflush(stdout);
  if (!archive.scan.damage.empty()) return fail(path + ": the archive is damaged");
  return EXIT_OK;
}

}  // namespace

int run_list(const Arguments& args) {
  ListOptions options;
  if (const std::string mistake = parse_list_options(args, options); !mistake.empty()) return usage_error(mistake);
  if (options.style == ListStyle::TSV) std::fputs(TSV_HEADINGS, stdout);
  int worst = EXIT_OK;
  for (size_t at = 0; at < options.archives.size(); ++at) {
    const std::string& path = options.archives[at];
    if (options.archives.size() > 1 && options.style == ListStyle::TABLE) {
      std::printf("%sArchive: %s\n", at ? "\n" : "", printable(path).c_str());
    }
    worst = std::max(worst, list_one(path, options));
  }
  return worst;
}

}  // namespace pack
