/*
 * Filters a scanned archive's entries in one pass, then moves its damage reports to match the
 * shorter list.
 */
#include "pack/kit/entry_choice.h"

namespace pack {

void keep_chosen_entries(ArchiveInspection& scan, EntrySelection& selection) {
  std::vector<InspectedEntry> chosen;
  std::vector<size_t> kept_before(scan.entries.size() + 1, 0);  // chosen entries ahead of each index
  for (size_t index = 0; index < scan.entries.size(); ++index) {
    InspectedEntry& entry = scan.entries[index];
    kept_before[index] = chosen.size();
    const std::string& name = entry.part.number != 0 ? entry.part.name : entry.name;
    if (selection.chooses(entry.stored_path, name)) chosen.push_back(std::move(entry));
  }
  kept_before[scan.entries.size()] = chosen.size();
  // With entries 0 and 2 of three chosen, kept_before is {0, 1, 1, 2}, so damage before entry 2
  // moves to 1.
  for (DamageReport& damage : scan.damage) {
    if (damage.before_entry < kept_before.size()) damage.before_entry = kept_before[damage.before_entry];
  }
  scan.entries = std::move(chosen);
}

}  // namespace pack
