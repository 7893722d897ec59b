// meldor-pack list: the entries, comments and damage the extractor finds.
#include <cstdio>

#include "pack/archive_file.h"
#include "pack/commands.h"
#include "pack/dos_time.h"
#include "pack/option_values.h"
#include "pack/report_format.h"

namespace pack {
namespace {

// Comment text with its CR LF line ends shown as host lines, indented.
void print_comment(const std::string& text, const char* indent) {
  std::string line;
  for (size_t at = 0; at <= text.size(); ++at) {
    if (at == text.size() || text[at] == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::printf("%s%s\n", indent, line.c_str());
      line.clear();
    } else {
      line += text[at];
    }
  }
}

void print_damage_before(const ArchiveScan& scan, size_t entry_index) {
  for (const Damage& damage : scan.damage) {
    if (damage.before_entry != entry_index) continue;
    const std::vector<std::string> lines = damage_lines(damage);
    std::printf("! %s  (%s header at offset %u)\n", lines[0].c_str(), damage.in_records ? "record" : "entry",
                damage.pos);
    for (size_t at = 1; at < lines.size(); ++at) std::printf("! %s\n", lines[at].c_str());
  }
}

}  // namespace

int run_list(const Arguments& args) {
  std::string path;
  if (const int usage = take_archive_argument(args, "list", path)) return usage;
  const ArchiveFile archive = open_archive(path);
  if (!archive.error.empty()) return fail(archive.error);
  const ArchiveScan& scan = archive.scan;

  for (const std::string& comment : scan.archive_comments) {
    std::printf("Archive comment:\n");
    print_comment(comment, "  ");
  }
  std::printf("%-40s %-7s %10s %10s %5s %-10s %-8s %s\n", "Name", "Method", "Packed", "Original", "Ratio", "Date",
              "Time", "CRC");
  uint64_t total_packed = 0;
  uint64_t total_original = 0;
  for (size_t index = 0; index < scan.entries.size(); ++index) {
    print_damage_before(scan, index);
    const ScannedEntry& entry = scan.entries[index];
    const uint32_t packed = sfx::le32(entry.header.compressed_size);
    const uint32_t original = sfx::le32(entry.header.original_size);
    std::printf("%-40s %-7s %10u %10u %5s %-10s %-8s %04X\n", printable(archive_name(entry)).c_str(),
                method_text(entry.header.method).c_str(), packed, original, ratio_text(packed, original).c_str(),
                dos_date_text(sfx::le16(entry.header.date)).c_str(), dos_time_text(sfx::le16(entry.header.time)).c_str(),
                sfx::le16(entry.header.crc));
    for (const std::string& comment : entry.comments) print_comment(comment, "    | ");
    total_packed += packed;
    total_original += original;
  }
  print_damage_before(scan, scan.entries.size());
  std::printf("%zu entries, %llu bytes packed into %llu (%s)\n", scan.entries.size(),
              static_cast<unsigned long long>(total_original), static_cast<unsigned long long>(total_packed),
              ratio_text(total_packed, total_original).c_str());
  if (!scan.damage.empty()) return fail(path + ": the archive is damaged");
  return EXIT_OK;
}

}  // namespace pack
