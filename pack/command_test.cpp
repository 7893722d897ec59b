// meldor-pack test: expands every entry in memory and checks its CRC and
// size, and reports every damage the walk met.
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
  if (!archive.error.empty()) return not_a_kit(archive.error);

  size_t bad = 0;
  for (const InspectedEntry& entry : archive.scan.entries) {
    const CheckedEntry checked = check_entry(entry);
    const std::string name = printable(archive_name(entry));
    if (checked.problem.empty()) {
      std::printf("OK   %s\n", name.c_str());
    } else {
      std::printf("BAD  %s: %s\n", name.c_str(), checked.problem.c_str());
      ++bad;
    }
  }
  for (const DamageReport& damage : archive.scan.damage) std::printf("BAD  %s\n", damage_text(damage).c_str());
  const size_t damage = archive.scan.damage.size();
  std::printf("%s tested, %zu bad, %s\n", count_text(archive.scan.entries.size(), "entry", "entries").c_str(), bad,
              count_text(damage, "damage report", "damage reports").c_str());
  if (bad != 0 || damage != 0) return fail(path + ": the archive is damaged");
  return EXIT_OK;
}

}  // namespace pack
