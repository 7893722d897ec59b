// meldor-pack test: expands every entry in memory and checks its CRC.
#include <cstdio>

#include "pack/archive_file.h"
#include "pack/commands.h"
#include "pack/entry_check.h"
#include "pack/option_values.h"
#include "pack/report_format.h"

namespace pack {

int run_test(const Arguments& args) {
  std::string path;
  if (const int usage = take_archive_argument(args, "test", path)) return usage;
  const ArchiveFile archive = open_archive(path);
  if (!archive.error.empty()) return fail(archive.error);

  size_t bad = 0;
  for (const ScannedEntry& entry : archive.scan.entries) {
    const CheckedEntry checked = check_entry(entry);
    const std::string name = printable(archive_name(entry));
    if (checked.problem.empty()) {
      std::printf("OK   %s\n", name.c_str());
    } else {
      std::printf("BAD  %s: %s\n", name.c_str(), checked.problem.c_str());
      ++bad;
    }
  }
  for (const Damage& damage : archive.scan.damage) {
    std::printf("BAD  %s header at offset %u is damaged\n", damage.in_records ? "record" : "entry", damage.pos);
  }
  const size_t damage = archive.scan.damage.size();
  std::printf("%s tested, %zu bad, %s\n", count_text(archive.scan.entries.size(), "entry", "entries").c_str(), bad,
              count_text(damage, "damaged header", "damaged headers").c_str());
  if (bad != 0 || damage != 0) return fail(path + ": the archive is damaged");
  return EXIT_OK;
}

}  // namespace pack
