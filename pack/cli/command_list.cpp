// meldor-pack list: the entries, comments and damage the extractor finds in
// each archive (every volume of a floppy set), as a table that fits 80 columns and never cuts a name, as
// tab-separated rows, or
// as JSON for scripts.
#include <algorithm>
#include <cstdio>

#include "pack/cli/commands.h"
#include "pack/cli/json_documents.h"
#include "pack/kit/dates.h"
#include "pack/kit/entry_choice.h"
#include "pack/kit/kit_reading.h"
#include "pack/kit/volume_sets.h"
#include "pack/cli/options.h"
#include "pack/cli/reports.h"
#include "pack/kit/texts.h"

namespace pack {
namespace {

// The name column that keeps a row within 80 columns; a longer name stands
// in full on a line of its own, its figures under their headings below.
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
// the verdict, what it is and where.
void print_damage_before(const ArchiveInspection& scan, size_t entry_index) {
  for (const DamageReport& damage : scan.damage) {
    if (damage.before_entry != entry_index) continue;
    for (const std::string& line : damage_lines(damage)) std::printf("! %s\n", line.c_str());
    std::fputs(verdict_line("BAD", damage_text(damage)).c_str(), stdout);
  }
}

// The table's columns after the sizes: date, time and CRC.
std::string dated(const std::string& date, const std::string& time, const std::string& crc) {
  char text[40];
  std::snprintf(text, sizeof text, "%-10s %-8s %s", date.c_str(), time.c_str(), crc.c_str());
  return text;
}

void print_table(const ArchiveFile& archive) {
  const ArchiveInspection& scan = archive.scan;
  const KitDefaults& defaults = archive.defaults;
  if (defaults.switches != 0 || !defaults.destination.empty()) {
    // What the kit applies unless the user's command line says otherwise.
    std::printf("Kit defaults: switches %s, destination %s\n",
                defaults.switches != 0 ? switches_text(defaults.switches).c_str() : "none",
                defaults.destination.empty() ? "none" : printable(defaults.destination).c_str());
  }
  for (const std::string& comment : scan.archive_comments) {
    std::printf("Archive comment:\n");
    print_comment(comment, "  ");
  }
  std::fputs(table_row("Name", NAME_WIDTH, figures("Method", "Packed", "Original", "Ratio") + " " +
                                              dated("Date", "Time", "CRC"))
                 .c_str(),
             stdout);
  uint64_t total_packed = 0;
  uint64_t total_original = 0;
  const std::string* volume = nullptr;
  for (size_t index = 0; index < scan.entries.size(); ++index) {
    print_damage_before(scan, index);
    const InspectedEntry& entry = scan.entries[index];
    if (!entry.volume.empty() && (volume == nullptr || *volume != entry.volume)) {
      volume = &entry.volume;
      std::printf("Volume %s:\n", printable_path(entry.volume).c_str());
    }
    const uint32_t packed = sfx::le32(entry.header.compressed_size);
    const uint32_t original = sfx::le32(entry.header.original_size);
    std::fputs(table_row(printable(archive_name(entry)), NAME_WIDTH,
                         figures(method_text(entry.header.method), std::to_string(packed), std::to_string(original),
                                 ratio_text(packed, original)) +
                             " " +
                             dated(dos_date_text(sfx::le16(entry.header.date)),
                                   dos_time_text(sfx::le16(entry.header.time)), crc_text(entry)))
                   .c_str(),
               stdout);
    for (const std::string& comment : entry.comments) print_comment(comment, "    | ");
    if (entry.part.number != 0) {
      std::printf("    = part %zu of %zu of %s, joined on install\n", entry.part.number, entry.part.count,
                  printable(entry.stored_path + entry.part.name).c_str());
    }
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
  const std::string archive = printable_path(path);
  for (const InspectedEntry& entry : scan.entries) {
    std::printf("%s\t%s\t%s\t%u\t%u\t%s\t%s\n", archive.c_str(), printable(written_name(entry)).c_str(),
                method_text(entry.header.method).c_str(), sfx::le32(entry.header.compressed_size),
                sfx::le32(entry.header.original_size), datetime_text(entry).c_str(), crc_text(entry).c_str());
  }
  for (const DamageReport& damage : scan.damage) {
    tell(archive + ": " + damage_text(damage));
  }
}

int list_one(const std::string& path, const ListOptions& options) {
  ArchiveFile archive = open_kit(path);
  if (!archive.error.empty()) {
    if (options.style == ListStyle::JSON) print_list_document(path, archive);
    std::fflush(stdout);
    return not_a_kit(archive.error);
  }
  EntrySelection selection({}, options.filter);
  keep_chosen_entries(archive.scan, selection);
  switch (options.style) {
    case ListStyle::TABLE: print_table(archive); break;
    case ListStyle::TSV: print_tsv(path, archive.scan); break;
    case ListStyle::JSON: print_list_document(path, archive); break;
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
      std::fputs(archive_heading(path, at == 0).c_str(), stdout);
    }
    worst = worse_exit(worst, list_one(path, options));
  }
  return worst;
}

}  // namespace pack
