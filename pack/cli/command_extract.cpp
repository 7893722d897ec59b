// meldor-pack extract: writes the entries to the host, with their stored
// paths and dates, refusing paths that would leave the target folder; or
// writes their bytes to standard output.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>

#include "pack/cli/commands.h"
#include "pack/cli/json_documents.h"
#include "pack/cli/kit_own_names.h"
#include "pack/kit/dates.h"
#include "pack/kit/entry_choice.h"
#include "pack/kit/safe_paths.h"
#include "pack/platform/file_io.h"
#include "pack/platform/host_system.h"
#include "pack/kit/kit_reading.h"
#include "pack/kit/volume_sets.h"
#include "pack/cli/options.h"
#include "pack/cli/reports.h"

namespace pack {
namespace fs = std::filesystem;
namespace {

// The stored path and name joined as they stand, as the extractor joins
// them (path "SUB" and name X.TXT give SUBX.TXT), under `folder`, each
// component named as DOS names it (lower case in capitals, a long name cut
// to 8 + 3).
fs::path entry_host_path(const fs::path& folder, const InspectedEntry& entry) {
  fs::path path = folder;
  for (const std::string& component : dos_path_components(entry.stored_path, entry.name)) path /= host_path(component);
  return path;
}

// Asks, unless an earlier answer or an option settled it: y yes, n no
// (also Enter, and the end of the input), A yes to all, N no to all.
bool may_overwrite(const fs::path& path, Overwrite& overwrite) {
  while (overwrite == Overwrite::ASK) {
    std::fprintf(stderr, "%s exists.  Overwrite it? [y]es, [n]o, [A]ll, [N]one: ", printable_path(path_text(path)).c_str());
    std::string answer;
    if (!std::getline(std::cin, answer)) {
      std::fprintf(stderr, "\n");
      overwrite = Overwrite::NEVER;
    } else if (answer == "y" || answer == "Y" || answer == "yes") {
      return true;
    } else if (answer == "n" || answer == "no" || answer.empty()) {
      return false;
    } else if (answer == "A") {
      overwrite = Overwrite::ALWAYS;
    } else if (answer == "N") {
      overwrite = Overwrite::NEVER;
    }
  }
  return overwrite == Overwrite::ALWAYS;
}

struct Tally {
  size_t written = 0;
  size_t kept = 0;  // existing files left as they were
  size_t failed = 0;
};

// How the extraction of one archive ended.
enum class Outcome {
  SOUND,      // every chosen entry written, the archive undamaged
  FAULTS,     // an entry failed or damage was found
  NO_FOLDER,  // the folder could not be made or opened; nothing written
};

// The kits a call reads, by file identity, with the names they were given.
using KitFiles = std::map<FileIdentity, std::string>;

class ArchiveExtraction {
 public:
  ArchiveExtraction(ExtractOptions& options, const KitFiles& kits, const fs::path& folder)
      : options_(options), kits_(kits), folder_(folder), report_(options.to_output ? stderr : stdout) {}

  // Writes the chosen entries, reporting each, and then the archive's tally;
  // a folder that cannot be made or opened ends it there.
  Outcome run(const std::string& path, ArchiveFile& archive);

 private:
  enum class FolderState { UNTRIED, USABLE, UNUSABLE };

  void extract_one(const InspectedEntry& entry);
  void extract_joined(const JoinedFile& file);
  // Writes the entry's checked bytes, or says why not.
  void deliver(const InspectedEntry& entry, const CheckedEntry& checked);
  bool folder_usable();
  bool write_file(const InspectedEntry& entry, const std::vector<uint8_t>& bytes);
  // An entry's verdict: a line of text, or with --json a JSON line.
  void say(const char* what, const std::string& subject, const std::string& detail) {
    if (options_.json) {
      std::fprintf(report_, "{\"archive\": %s, \"path\": %s, \"verdict\": %s, \"problem\": %s}\n",
                   json_host_string(archive_).c_str(), json_host_string(subject).c_str(), json_host_string(what).c_str(),
                   json_host_string(detail).c_str());
    } else {
      std::fputs(verdict_line(what, detail.empty() ? subject : subject + ": " + detail).c_str(), report_);
    }
  }
  void note(const char* what, const std::string& path) {
    if (!options_.quiet) say(what, printable_path(path), "");
  }
  void problem(const char* what, const std::string& subject, const std::string& detail) {
    say(what, subject, detail);
    ++tally_.failed;
  }

  ExtractOptions& options_;
  const KitFiles& kits_;
  const fs::path folder_;
  std::FILE* const report_;
  std::string archive_;  // the ARCHIVE argument being extracted
  FolderState folder_state_ = FolderState::UNTRIED;
  Tally tally_;
};

// Makes the folder, or finds it there, at the first entry to be written:
// one that cannot be used is reported once, and an archive whose entries
// are all refused leaves no folder behind.
bool ArchiveExtraction::folder_usable() {
  if (folder_state_ == FolderState::UNTRIED) {
    const std::string error = make_folder(folder_);
    if (!error.empty()) fail(error);
    folder_state_ = error.empty() ? FolderState::USABLE : FolderState::UNUSABLE;
  }
  return folder_state_ == FolderState::USABLE;
}

void ArchiveExtraction::extract_one(const InspectedEntry& entry) {
  if (const std::string unsafe = unsafe_path_problem(entry.stored_path, entry.name); !unsafe.empty()) {
    return problem("refused", printable(archive_name(entry)), unsafe);
  }
  deliver(entry, check_entry(entry));
}

// A file of a set that came in parts, as one: named and dated as its first
// part says.
void ArchiveExtraction::extract_joined(const JoinedFile& file) {
  InspectedEntry whole = *file.parts.front();
  whole.name = file.name;
  if (const std::string unsafe = unsafe_path_problem(whole.stored_path, whole.name); !unsafe.empty()) {
    return problem("refused", printable(archive_name(whole)), unsafe);
  }
  deliver(whole, check_joined(file));
}

void ArchiveExtraction::deliver(const InspectedEntry& entry, const CheckedEntry& checked) {
  const std::string name = printable(archive_name(entry));
  const bool damaged = !checked.problem.empty();
  if (damaged && !(options_.keep_damaged && checked.expanded)) {
    return problem("BAD", name, checked.problem + ", not written");
  }
  if (options_.to_output) {
    if (std::fwrite(checked.bytes.data(), 1, checked.bytes.size(), stdout) != checked.bytes.size()) {
      fail("cannot write to standard output");
      ++tally_.failed;
      return;
    }
    if (damaged) return problem("damaged", name, checked.problem + ", written as expanded");
    ++tally_.written;
    return;
  }
  const std::vector<std::string> components = dos_path_components(entry.stored_path, entry.name);
  if (const auto device = std::find_if(components.begin(), components.end(), is_host_device_name);
      device != components.end()) {
    return problem("refused", name, printable(*device) + " is a device name on this system");
  }
  if (!folder_usable()) return;
  const fs::path path = entry_host_path(folder_, entry);
  if (const std::optional<FileIdentity> target = file_identity(path)) {
    if (const auto kit = kits_.find(*target); kit != kits_.end()) {
      return problem("refused", name, printable_path(path_text(path)) + " is the same file as " +
                                    printable_path(kit->second) + ", a kit being extracted; not replaced");
    }
  }
  if (file_exists_below(folder_, components) && !may_overwrite(path, options_.overwrite)) {
    ++tally_.kept;
    return note("kept", path_text(path));
  }
  if (!write_file(entry, checked.bytes)) {
    ++tally_.failed;
    return;
  }
  if (damaged) return problem("damaged", printable_path(path_text(path)), checked.problem + ", written as expanded");
  ++tally_.written;
  note("written", path_text(path));
}

// Below the folder by the host extractor's rule: no link on the way is
// followed, and only a regular file is replaced.
bool ArchiveExtraction::write_file(const InspectedEntry& entry, const std::vector<uint8_t>& bytes) {
  const DosStamp stamp{sfx::le16(entry.header.date), sfx::le16(entry.header.time)};
  const std::string error = write_file_below(folder_, dos_path_components(entry.stored_path, entry.name), bytes,
                                             seconds_of_dos_stamp(stamp));
  if (!error.empty()) fail(error);
  return error.empty();
}

Outcome ArchiveExtraction::run(const std::string& path, ArchiveFile& archive) {
  archive_ = path;
  EntrySelection selection(options_.names, options_.filter);
  keep_chosen_entries(archive.scan, selection);
  // The parts of a file larger than a volume go out as that file.
  for (const InspectedEntry& entry : archive.scan.entries) {
    if (entry.part.number == 0) extract_one(entry);
    if (folder_state_ == FolderState::UNUSABLE) return Outcome::NO_FOLDER;
  }
  for (const JoinedFile& file : joined_files(archive.scan)) {
    extract_joined(file);
    if (folder_state_ == FolderState::UNUSABLE) return Outcome::NO_FOLDER;
  }
  for (const DamageReport& damage : archive.scan.damage) say("BAD", "", damage_text(damage));
  for (const std::string& name : selection.unused()) problem("missing", printable_path(name), "no such entry");
  if (options_.json) {
    std::fprintf(report_, "{\"archive\": %s, \"summary\": {\"written\": %zu, \"kept\": %zu, \"not_written\": %zu, "
                 "\"damage\": %zu, \"folder\": %s}}\n",
                 json_host_string(path).c_str(), tally_.written, tally_.kept, tally_.failed, archive.scan.damage.size(),
                 json_host_string(folder_state_ == FolderState::USABLE ? path_text(folder_) : "").c_str());
  } else if (!options_.quiet && !options_.to_output) {
    if (folder_state_ == FolderState::UNTRIED) {
      // No entry reached the folder, which was left as it was (or not made).
      std::fprintf(report_, "%s: nothing written%s\n", printable_path(path).c_str(),
                   tally_.failed == 0 ? "" : ("; " + count_text(tally_.failed, "entry", "entries") + " not written").c_str());
    } else {
      std::fprintf(report_, "%s: %s written, %zu kept, %zu not written, into %s\n", printable_path(path).c_str(),
                   count_text(tally_.written, "file", "files").c_str(), tally_.kept, tally_.failed,
                   printable_path(path_text(folder_)).c_str());
    }
  }
  return tally_.failed == 0 && archive.scan.damage.empty() ? Outcome::SOUND : Outcome::FAULTS;
}

// The folder an archive goes into: -d DIR, or with --each (and no -p)
// DIR/NAME, the archive's own name (under its folder with --keep-folders);
// empty when it has none.
fs::path folder_for(const ExtractOptions& options, const std::string& archive) {
  if (!options.each || options.to_output) return options.folder;
  const fs::path place = kit_own_place(archive, options.keep_folders);
  return place.empty() ? fs::path() : options.folder / place;
}

}  // namespace

int run_extract(const Arguments& args) {
  ExtractOptions options;
  if (const std::string mistake = parse_extract_options(args, options); !mistake.empty()) return usage_error(mistake);
  std::error_code error;
  if (!options.to_output && fs::exists(options.folder, error) && !fs::is_directory(options.folder, error)) {
    return fail(path_text(options.folder) + " is not a folder; -d names the folder to extract into");
  }
  KitFiles kits;
  for (const std::string& path : options.archives) {
    if (const std::optional<FileIdentity> kit = archive_identity(path)) kits.emplace(*kit, archive_shown(path));
  }
  if (options.to_output) {
    if (const std::optional<FileIdentity> output = stream_identity(stdout); output && kits.contains(*output)) {
      return fail("standard output is the same file as " + kits.at(*output) + ", the kit to extract; send it elsewhere");
    }
  }
  int worst = EXIT_OK;
  // The folders written into, by identity, so that another name of one (in
  // other letters on Windows, through a link) is known too.
  std::map<FileIdentity, std::string> folders;
  for (const std::string& path : options.archives) {
    const fs::path folder = folder_for(options, path);
    if (folder.empty()) {
      worst = worse_exit(worst, fail(no_own_name_problem(path, options.folder, "not extracted", "folder")));
      continue;
    }
    if (const std::optional<FileIdentity> used = file_identity(folder);
        !options.to_output && used && folders.contains(*used)) {
      worst = worse_exit(worst, fail(path + ": not extracted, since " + path_text(folder) + " is " +
                                   folders.at(*used) + "'s folder; extract it alone"));
      continue;
    }
    ArchiveFile archive = open_kit(path);
    if (!archive.error.empty()) {
      worst = worse_exit(worst, not_a_kit(archive.error));
      continue;
    }
    // The other volumes of a set are kits being extracted too.
    for (const std::string& volume : archive.volume_files) {
      if (const std::optional<FileIdentity> kit = archive_identity(volume)) kits.emplace(*kit, archive_shown(volume));
    }
    ArchiveExtraction extraction(options, kits, folder);
    const Outcome outcome = extraction.run(path, archive);
    if (const std::optional<FileIdentity> made = file_identity(folder)) folders.emplace(*made, path);
    std::fflush(stdout);
    if (outcome == Outcome::FAULTS) worst = worse_exit(worst, fail(path + ": not every entry was extracted"));
    if (outcome == Outcome::NO_FOLDER) worst = worse_exit(worst, EXIT_FAILED);
  }
  return worst;
}

}  // namespace pack
