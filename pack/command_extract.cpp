// meldor-pack extract: writes the entries to the host, with their stored
// paths and dates, refusing paths that would leave the target folder.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>

#include "pack/archive_file.h"
#include "pack/commands.h"
#include "pack/dos_names.h"
#include "pack/dos_time.h"
#include "pack/entry_check.h"
#include "pack/file_io.h"
#include "pack/host_system.h"
#include "pack/option_values.h"
#include "pack/report_format.h"

namespace pack {
namespace fs = std::filesystem;
namespace {

enum class Overwrite { ASK, ALWAYS, NEVER };

struct ExtractOptions {
  std::string archive;
  fs::path folder = ".";
  Overwrite overwrite = Overwrite::ASK;
  std::set<std::string> names;  // in capitals with backslashes; empty selects all
};

int parse_extract_options(const Arguments& all_args, ExtractOptions& options) {
  const ArgumentParts parts = split_at_end_of_options(all_args);
  const Arguments& args = parts.options;
  std::vector<std::string> positional;
  for (size_t at = 0; at < args.size();) {
    std::string value;
    const OptionMatch folder = take_option_value(args, at, "-d", value);
    if (folder == OptionMatch::TAKEN) {
      options.folder = value;
    } else if (folder == OptionMatch::MISSING_VALUE) {
      return usage_error("-d wants a folder");
    } else if (args[at] == "-o" || args[at] == "-n") {
      const Overwrite choice = args[at] == "-o" ? Overwrite::ALWAYS : Overwrite::NEVER;
      if (options.overwrite != Overwrite::ASK && options.overwrite != choice) {
        return usage_error("-o (overwrite) and -n (keep) exclude each other");
      }
      options.overwrite = choice;
      ++at;
    } else if (is_option(args[at])) {
      return usage_error("unknown option " + args[at] + " for extract");
    } else {
      positional.push_back(args[at]);
      ++at;
    }
  }
  positional.insert(positional.end(), parts.positional.begin(), parts.positional.end());
  if (positional.empty()) return usage_error("extract wants an ARCHIVE");
  options.archive = positional.front();
  for (size_t at = 1; at < positional.size(); ++at) {
    std::string name = dos_upper(positional[at]);
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    options.names.insert(name);
  }
  return 0;
}

// The stored path and name joined as they stand, as the extractor joins
// them (path "SUB" and name X.TXT give SUBX.TXT), under `folder`, each
// component named as DOS names it (lower case in capitals, a long name cut
// to 8 + 3).
fs::path host_path(const fs::path& folder, const InspectedEntry& entry) {
  fs::path path = folder;
  for (const std::string& component : dos_path_components(entry.stored_path, entry.name)) path /= component;
  return path;
}

// Asks, unless an earlier answer or an option settled it: y yes, n no
// (also Enter, and the end of the input), A yes to all, N no to all.
bool may_overwrite(const fs::path& path, Overwrite& overwrite) {
  while (overwrite == Overwrite::ASK) {
    std::fprintf(stderr, "%s exists.  Overwrite it? [y]es, [n]o, [A]ll, [N]one: ", printable(path.string()).c_str());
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

// Writes one entry; returns false when it was not written for a fault.
bool extract_one(const InspectedEntry& entry, ExtractOptions& options) {
  const std::string name = printable(archive_name(entry));
  const std::string unsafe = unsafe_path_problem(entry.stored_path, entry.name);
  if (!unsafe.empty()) {
    std::printf("refused  %s: %s\n", name.c_str(), unsafe.c_str());
    return false;
  }
  const CheckedEntry checked = check_entry(entry);
  if (!checked.problem.empty()) {
    std::printf("BAD      %s: %s, not written\n", name.c_str(), checked.problem.c_str());
    return false;
  }
  const fs::path path = host_path(options.folder, entry);
  std::error_code error;
  if (fs::exists(path, error) && !may_overwrite(path, options.overwrite)) {
    std::printf("kept     %s\n", printable(path.string()).c_str());
    return true;
  }
  fs::create_directories(path.parent_path(), error);
  if (error) {
    fail("cannot make " + path.parent_path().string() + ": " + error.message());
    return false;
  }
  const std::string write_error = write_whole_file(path, checked.bytes, false);
  if (!write_error.empty()) {
    fail(write_error);
    return false;
  }
  const DosStamp stamp{sfx::le16(entry.header.date), sfx::le16(entry.header.time)};
  if (!set_file_modified_seconds(path, seconds_of_dos_stamp(stamp))) {
    fail("cannot set the date of " + path.string());
    return false;
  }
  std::printf("written  %s\n", printable(path.string()).c_str());
  return true;
}

}  // namespace

int run_extract(const Arguments& args) {
  ExtractOptions options;
  if (const int usage = parse_extract_options(args, options)) return usage;
  std::error_code error;
  if (fs::exists(options.folder, error) && !fs::is_directory(options.folder, error)) {
    return fail(options.folder.string() + " is not a folder; -d names the folder to extract into");
  }
  const ArchiveFile archive = open_archive(options.archive);
  if (!archive.error.empty()) return not_a_kit(archive.error);

  bool sound = archive.scan.damage.empty();
  std::set<std::string> unmatched = options.names;
  for (const InspectedEntry& entry : archive.scan.entries) {
    const std::string name = dos_upper(archive_name(entry));
    const bool selected = options.names.empty() || options.names.count(name) || options.names.count(dos_upper(entry.name));
    if (!selected) continue;
    unmatched.erase(name);
    unmatched.erase(dos_upper(entry.name));
    sound = extract_one(entry, options) && sound;
  }
  for (const DamageReport& damage : archive.scan.damage) std::printf("BAD      %s\n", damage_text(damage).c_str());
  for (const std::string& name : unmatched) {
    std::printf("missing  %s: no such entry\n", printable(name).c_str());
    sound = false;
  }
  if (!sound) return fail(options.archive + ": not every entry was extracted");
  return EXIT_OK;
}

}  // namespace pack
