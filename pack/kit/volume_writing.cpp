/*
 * Sizes a set by trial, because the batch file that every volume leaves room for grows with the
 * number of volumes and with the files that come in parts. write_volume_set splits and plans again
 * until the batch text it allowed for covers the result, then checks all the target names before
 * it opens an output. What it returns is not yet in place: VolumeSet::commit does that, and needs
 * an empty `problem`. remove_earlier_volumes works apart from this, judging leftover files by
 * their contents.
 */
#include "pack/kit/volume_writing.h"

#include <map>
#include <set>
#include <system_error>

#include "pack/kit/dos_names.h"
#include "pack/kit/kit_reading.h"
#include "pack/kit/volumes.h"
#include "pack/platform/host_system.h"
#include "sfx/archive_format.h"

namespace pack {
namespace {

uint64_t entry_cost(const KitEntry& entry) { return entry_bytes(entry.fields, entry.data.size()); }

// The entries of a set: each that no volume holds whole in its parts, the
// others as they are, in file order.
struct SetEntries {
  std::vector<SplitEntry> splits;
  // These point into `splits` and into the caller's `whole`: moving a SetEntries keeps them valid,
  // copying it would not, and `whole` must outlive it.
  std::vector<const KitEntry*> entries;
  std::vector<SpannedFile> joins;  // where the parts land below the destination
  std::string error;
};

SetEntries set_entries(const VolumeSetRequest& request, const std::vector<KitEntry>& whole, uint64_t room,
                       bool paths) {
  SetEntries set;
  std::map<std::string, std::set<std::string>> taken;  // by stored path
  // All names go in before the first split, so split_entry is also given those of files that come
  // later in `whole`.
  for (const KitEntry& entry : whole) taken[archive_name_key(entry.fields.stored_path)].insert(entry.fields.name);
  set.splits.reserve(whole.size());
  for (const KitEntry& entry : whole) {
    if (entry_cost(entry) <= room) continue;
    std::set<std::string>& names = taken[archive_name_key(entry.fields.stored_path)];
    SplitEntry split = split_entry(entry, room, request.method, request.effort, names);
    if (!split.error.empty()) {
      set.error = entry.fields.stored_path + entry.fields.name + " is larger than a volume and cannot be split: " +
                  split.error;
      return set;
    }
    for (const KitEntry& part : split.parts) names.insert(part.fields.name);
    // Joining also writes two work files in the folder, so their names count as taken for the next
    // split there, as the parts' names do.
    names.insert(work_name(split.file.base, false));
    names.insert(work_name(split.file.base, true));
    SpannedFile join = split.file;
    if (!paths) join.stored_path.clear();
    set.joins.push_back(join);
    set.splits.push_back(std::move(split));
  }
  auto split = set.splits.begin();
  // The same size test on the same entries meets the splits in the order they were made, which
  // keeps `split` in step.
  for (const KitEntry& entry : whole) {
    if (entry_cost(entry) <= room) {
      set.entries.push_back(&entry);
      continue;
    }
    for (const KitEntry& part : split->parts) set.entries.push_back(&part);
    ++split;
  }
  return set;
}

}  // namespace

std::string VolumeSet::commit() {
  // The first error ends the commit. The batch file goes last, so it takes its name only after
  // each volume it runs has taken its own.
  for (const std::unique_ptr<KitOutput>& kit : kits) {
    if (std::string error = kit->commit(); !error.empty()) return error;
  }
  return batch_file->commit();
}

VolumeSet write_volume_set(const VolumeSetRequest& request, const std::vector<uint8_t>& program,
                           const std::vector<KitEntry>& whole) {
  VolumeSet result;
  const std::string& destination = request.defaults.destination;
  const std::string stem = dos_upper(path_text(host_path(request.out).stem()));
  const bool paths = (request.defaults.switches & sfx::SWITCH_PATHS) != 0;
  // What a volume takes before any entry; the archive comment is counted apart, since volume 1
  // alone carries it.
  const uint64_t frame = kit_bytes(program, nullptr, {}) + volume_record_bytes();
  // Every disk carries a copy of the batch file, which DOS reads line by
  // line from the disk in the drive; its size grows with the volumes and
  // the files it joins.
  VolumePlan plan;
  SetEntries set;
  uint64_t split_room = 0;
  // `guess` is the number of volumes the batch text is sized for. If a guess of 2 gives a plan of
  // 4, the loop runs again with 4; a plan of 3 is then accepted too, as its text is no longer than
  // the one allowed for.
  for (size_t guess = 2;;) {
    const uint64_t fixed = frame + batch_room(volume_batch(stem, guess, set.joins, destination));
    const uint64_t room = request.volume_size > fixed ? request.volume_size - fixed : 0;
    if (room != split_room) {
      set = set_entries(request, whole, room, paths);
      if (!set.error.empty()) {
        result.problem = "cannot create " + request.out + ": " + set.error;
        return result;
      }
      split_room = room;
      // New splits change the join lines, and with them perhaps the batch file's room: a text that
      // grows from 1,000 to 1,100 bytes takes 2,048 instead of 1,024, so the files are split again
      // for the smaller room.
      if (batch_room(volume_batch(stem, guess, set.joins, destination)) + frame != fixed) continue;
    }
    std::vector<uint64_t> costs;
    for (const KitEntry* entry : set.entries) costs.push_back(entry_cost(*entry));
    const uint64_t comment =
        request.archive_comment != nullptr ? archive_comment_bytes(*request.archive_comment) : 0;
    plan = plan_volumes(costs, room > comment ? room - comment : 0, room);
    if (plan.volumes.size() <= guess) break;
    guess = plan.volumes.size();
  }
  const size_t count = plan.volumes.size();
  if (count > UINT8_MAX) {
    result.problem = "cannot create " + request.out + ": the package would take " + std::to_string(count) +
                     " volumes, more than the " + std::to_string(UINT8_MAX) + " a set may have";
    return result;
  }
  const VolumeNames names = volume_names(host_path(request.out), count);
  if (!names.problem.empty()) {
    result.problem = "cannot create " + request.out + ": " + names.problem;
    return result;
  }
  // With all targets checked before the first output is opened, a bad name late in the set leaves
  // nothing begun.
  for (const std::filesystem::path& path : names.volumes) {
    if (std::string problem = output_target_problem(path); !problem.empty()) {
      result.problem = std::move(problem);
      return result;
    }
  }
  if (std::string problem = output_target_problem(names.batch); !problem.empty()) {
    result.problem = std::move(problem);
    return result;
  }

  for (size_t volume = 0; volume < count; ++volume) {
    result.kits.push_back(std::make_unique<KitOutput>(names.volumes[volume], true, program,
                                                      volume == 0 ? request.archive_comment : nullptr));
    if (!result.kits.back()->error().empty()) {
      result.problem = result.kits.back()->error();
      return result;
    }
    result.kits.back()->add_volume_record(volume + 1, count);
    for (const size_t entry : plan.volumes[volume]) result.kits.back()->add(*set.entries[entry]);
  }
  result.batch_file = std::make_unique<NewFile>(names.batch, false);
  const std::string batch_text = volume_batch(stem, count, set.joins, destination);
  result.batch_file->write({reinterpret_cast<const uint8_t*>(batch_text.data()), batch_text.size()});
  for (size_t volume = 0; volume < count; ++volume) {
    result.kits[volume]->finish();
    result.volumes.push_back({names.volumes[volume], plan.volumes[volume].size(), result.kits[volume]->size()});
  }
  result.stem = stem;
  result.joins = std::move(set.joins);
  result.batch = names.batch;
  return result;
}

std::vector<EarlierFile> remove_earlier_volumes(const std::filesystem::path& out, size_t first) {
  std::vector<std::filesystem::path> files = volumes_from(out, first);
  const std::filesystem::path batch = volume_names(out, 1).batch;
  std::error_code error;
  // With `first` at 4, after a new set of three, the batch file belongs to that set and stays off
  // the list. symlink_status also finds a link whose target is gone.
  if (first == 1 && std::filesystem::exists(std::filesystem::symlink_status(batch, error))) files.push_back(batch);
  std::vector<EarlierFile> earlier;
  for (const std::filesystem::path& file : files) {
    EarlierFile& outcome = earlier.emplace_back();
    outcome.path = file;
    outcome.batch = file == batch;
    std::string read_error;
    const std::vector<uint8_t> bytes = read_whole_file(file, read_error);
    // A batch file is known by its opening text, a volume by the archive located in it. A file
    // that cannot be read does not count as ours and keeps the fate LEFT.
    const bool ours = read_error.empty() && (outcome.batch ? std::string(bytes.begin(), bytes.end()).starts_with(VOLUME_BATCH_START)
                                                           : locate_archive(bytes).fields_pos != NO_FIELDS);
    if (!ours) continue;
    outcome.problem = remove_file(file);
    outcome.fate = outcome.problem.empty() ? EarlierFile::Fate::REMOVED : EarlierFile::Fate::NOT_REMOVED;
  }
  return earlier;
}

}  // namespace pack
