/*
 * Opens a kit that may be spread over several volumes and presents it as one archive, then finds
 * and checks the files that were split into parts. open_kit learns the set's folder, stem and size
 * from its batch file or from one of its volumes, opens the volumes in number order and merges
 * their scans. Volumes and parts that are absent become damage reports, so the rest can still be
 * used. joined_files and check_joined then work from the merged scan, whose entries they reach by
 * pointer.
 */
#include "pack/kit/volume_sets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

#include "pack/kit/dos_names.h"
#include "pack/kit/volumes.h"
#include "pack/platform/file_io.h"
#include "pack/platform/host_system.h"
#include "sfx/crc16.h"

namespace pack {
namespace fs = std::filesystem;

namespace {

// Where a set's volumes are, from the file that led to it.
struct SetPlace {
  fs::path folder;
  std::string stem;
  std::string extension;  // of the volumes
  size_t count = 0;
  size_t given = 0;  // the volume the path named, 0 for the batch file
};

bool ends_with_any_case(const std::string& text, const std::string& end) {
  // Only the text is raised to capitals, so `end` has to be given in them.
  return text.size() >= end.size() && dos_upper(text.substr(text.size() - end.size())) == end;
}

DamageReport set_damage(const std::string& problem, const std::string& volume = {}) {
  return {sfx::WalkDamage::NO_CLOSING_RECORD, 0, false, 0, 0, problem, volume};
}

// The set whose batch file `path` is, if it is one.
bool batch_set(const std::string& path, SetPlace& place) {
  if (path == "-" || !ends_with_any_case(path, ".BAT")) return false;
  std::string error;
  const std::vector<uint8_t> bytes = read_whole_file(host_path(path), error, 1 << 20);
  const std::string text(bytes.begin(), bytes.end());
  const std::string start = VOLUME_BATCH_START;
  if (!error.empty() || !text.starts_with(start)) return false;
  size_t count = 0;
  // The digits right after VOLUME_BATCH_START are the number of volumes. Without any the count
  // stays 0, and the file is not taken for a set's batch file.
  for (size_t at = start.size(); at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
    count = count * 10 + static_cast<size_t>(text[at] - '0');
  }
  const fs::path file = host_path(path);
  const std::string extension = path_text(file.extension());
  // Only an extension of exactly .bat leads to .exe; .BAT and .Bat lead to .EXE. This matters
  // where file names are case-sensitive.
  place = {file.parent_path(), path_text(file.stem()), extension == ".bat" ? ".exe" : ".EXE", count, 0};
  return count != 0;
}

// The set of which `archive`, read from `path`, is a volume, if it is one
// whose name ends in its number; a volume of a larger set whose name does
// not gets that as damage.
bool volume_set(const std::string& path, ArchiveFile& archive, SetPlace& place) {
  ArchiveInspection& scan = archive.scan;
  if (path == "-" || scan.volume_count == 0) return false;
  const fs::path file = host_path(path);
  const std::string stem = path_text(file.stem());
  const std::string number = std::to_string(scan.volume_number);
  if (!stem.ends_with(number)) {
    // A set of one volume needs no others, so under any name it is opened alone without damage.
    if (scan.volume_count > 1) {
      scan.damage.push_back(set_damage("is volume " + number + " of " + std::to_string(scan.volume_count) +
                                       ", but its name does not end in " + number +
                                       ", so the other volumes cannot be found"));
    }
    return false;
  }
  // KIT3.EXE as volume 3 leaves the stem KIT, to which open_kit adds each number in turn.
  place = {file.parent_path(), stem.substr(0, stem.size() - number.size()), path_text(file.extension()),
           scan.volume_count, scan.volume_number};
  return true;
}

std::string part_key(const InspectedEntry& entry) {
  return dos_upper(entry.stored_path + entry.part.name);
}

// Adds the damage of the parts no volume holds.
void report_missing_parts(ArchiveInspection& scan) {
  std::map<std::string, std::vector<const InspectedEntry*>> parts;
  for (const InspectedEntry& entry : scan.entries) {
    // Number 0 marks an entry that is no part. The pointers stay valid because only scan.damage
    // grows below, not scan.entries.
    if (entry.part.number != 0) parts[part_key(entry)].push_back(&entry);
  }
  for (const auto& [key, found] : parts) {
    // The first part found says how many there should be. A file with no part in the scan leaves
    // nothing to go by and is not reported.
    const size_t count = found.front()->part.count;
    for (size_t number = 1; number <= count; ++number) {
      if (std::none_of(found.begin(), found.end(), [&](const InspectedEntry* entry) { return entry->part.number == number; })) {
        scan.damage.push_back(set_damage(found.front()->stored_path + found.front()->part.name + ": part " +
                                         std::to_string(number) + " of " + std::to_string(count) + " is missing"));
      }
    }
  }
}

}  // namespace

ArchiveFile open_kit(const std::string& path) {
  SetPlace place;
  ArchiveFile given;
  if (!batch_set(path, place)) {
    given = open_archive(path);
    if (!given.error.empty() || !volume_set(path, given, place)) return given;
  }
  ArchiveFile set;
  bool first = true;
  for (size_t number = 1; number <= place.count; ++number) {
    const fs::path file = place.folder / host_path(place.stem + std::to_string(number) + place.extension);
    const std::string name = path_text(file.filename());
    // The volume that led here is already open and is moved in, not read again. For a batch file
    // place.given is 0, which no number matches.
    ArchiveFile volume = number == place.given ? std::move(given) : open_archive(path_text(file));
    if (!volume.error.empty()) {
      std::error_code error;
      // symlink_status does not follow links, so a link whose target is gone counts as unreadable,
      // not as missing.
      const bool missing = !fs::exists(fs::symlink_status(file, error));
      set.scan.damage.push_back(set_damage("volume " + std::to_string(number) + " of " + std::to_string(place.count) +
                                           (missing ? " is missing" : " cannot be read: " + volume.error), name));
      continue;
    }
    if (volume.scan.volume_number != number || volume.scan.volume_count != place.count) {
      set.scan.damage.push_back(set_damage("is volume " + std::to_string(volume.scan.volume_number) + " of " +
                                           std::to_string(volume.scan.volume_count) + ", not volume " +
                                           std::to_string(number) + " of " + std::to_string(place.count), name));
      continue;
    }
    set.volume_files.push_back(path_text(file));
    for (InspectedEntry& entry : volume.scan.entries) entry.volume = name;
    for (DamageReport& damage : volume.scan.damage) damage.volume = name;
    if (first) {
      // Volume 1 (or the first there is) gives what the set shows first.
      first = false;
      // set.scan is replaced as a whole below, so the damage noted for volumes before this one is
      // set aside, then put back in front to keep volume order.
      std::vector<DamageReport> earlier = std::move(set.scan.damage);
      set.source = std::move(volume.source);
      set.archive_offset = volume.archive_offset;
      set.defaults = volume.defaults;
      set.scan = std::move(volume.scan);
      set.scan.damage.insert(set.scan.damage.begin(), earlier.begin(), earlier.end());
      continue;
    }
    for (const std::string& comment : volume.scan.archive_comments) set.scan.archive_comments.push_back(comment);
    std::move(volume.scan.entries.begin(), volume.scan.entries.end(), std::back_inserter(set.scan.entries));
    std::move(volume.scan.damage.begin(), volume.scan.damage.end(), std::back_inserter(set.scan.damage));
  }
  if (first) set.error = path + ": no volume of its set can be read";
  // Has to wait for all volumes, as the parts of one file may lie in different ones.
  report_missing_parts(set.scan);
  return set;
}

std::vector<JoinedFile> joined_files(const ArchiveInspection& scan) {
  std::vector<JoinedFile> files;
  std::map<std::string, size_t> index;  // by part_key
  for (const InspectedEntry& entry : scan.entries) {
    if (entry.part.number == 0) continue;
    // The map holds positions in `files`, which keeps the files in the order their first parts are
    // met. The parts point into scan.entries, so the scan must outlive the result unchanged.
    const auto [at, added] = index.emplace(part_key(entry), files.size());
    if (added) files.push_back({entry.stored_path, entry.part.name, entry.part.whole_size, entry.part.whole_crc, {}});
    files[at->second].parts.push_back(&entry);
  }
  std::vector<JoinedFile> whole;
  for (JoinedFile& file : files) {
    std::sort(file.parts.begin(), file.parts.end(),
              [](const InspectedEntry* a, const InspectedEntry* b) { return a->part.number < b->part.number; });
    // Both tests are needed: parts 1, 2 and 2 of 3 have the right number but fail at the third
    // place.
    bool complete = file.parts.size() == file.parts.front()->part.count;
    for (size_t at = 0; at < file.parts.size(); ++at) complete = complete && file.parts[at]->part.number == at + 1;
    if (complete) whole.push_back(std::move(file));
  }
  return whole;
}

CheckedEntry check_joined(const JoinedFile& file) {
  CheckedEntry joined{{}, {}, true};
  const std::string too_large = "its parts give more than the " + std::to_string(file.size) + " bytes it has";
  // A file no larger than create takes, so that a hostile set cannot make
  // the join hold more.
  if (file.size > sfx::MAX_ORIGINAL_SIZE) return {{}, too_large, false};
  for (const InspectedEntry* part : file.parts) {
    // Tests the size in the part's header before expanding it: with 600 bytes joined, a part of
    // 500 would pass a file size of 1000, so the join ends there.
    if (joined.bytes.size() + sfx::le32(part->header.original_size) > file.size) return {{}, too_large, false};
    CheckedEntry checked = check_entry(*part);
    // Only the first problem is kept, while later parts are still checked and joined.
    if (!checked.problem.empty() && joined.problem.empty()) {
      joined.problem = "part " + std::to_string(part->part.number) + ", " + part->name + ": " + checked.problem;
    }
    joined.expanded = joined.expanded && checked.expanded;
    joined.bytes.insert(joined.bytes.end(), checked.bytes.begin(), checked.bytes.end());
  }
  // Runs only when every part passed, so that a part's own problem is not replaced by this more
  // general one.
  if (joined.problem.empty() &&
      (joined.bytes.size() != file.size || sfx::crc16_of(joined.bytes.data(), joined.bytes.size()) != file.crc)) {
    joined.problem = "the joined parts do not give the file's size and CRC";
  }
  return joined;
}

}  // namespace pack
