/*
 * Walks the inputs and turns them into one flat list of files with DOS paths, noting problems as
 * lines of text instead of stopping at the first. collect_inputs first notes the host paths that
 * have a DOSPATH, then adds each input in turn. Folders are walked recursively down to add_file,
 * zips and tars are listed and named through member_place, and both ways meet in add_name, which
 * keeps the stored names unique. The wildcard matcher at the end serves the exclusions as well as
 * the junk list.
 */
#include "pack/kit/inputs.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "dos/dos_name.h"
#include "pack/kit/dos_names.h"
#include "pack/platform/error_texts.h"
#include "pack/platform/host_system.h"
#include "pack/kit/zip_tar.h"
#include "sfx/archive_format.h"

namespace pack {
namespace fs = std::filesystem;

namespace {

// Limits the folder part alone, its closing backslash counted; the file name comes on top.
constexpr size_t MAX_STORED_PATH = 79;
// Entries are numbered from 1, and their records' numbers must stay below
// NO_RECORD, which the extractor never applies.
constexpr size_t MAX_ENTRIES = sfx::NO_RECORD - 1u;

// Matched against the bare name of a file or folder, so a folder that matches drops out with all
// it holds.
constexpr std::string_view USUAL_JUNK[] = {
    "Thumbs.db", "ehthumbs.db", "desktop.ini", ".DS_Store", "._*", ".directory",  // file managers
    "*~", "#*#", ".*.swp",                                                          // editors
    ".git", ".gitignore", ".gitattributes", ".gitmodules", ".svn", ".hg", ".hgignore", ".bzr", "CVS",
    "__MACOSX", ".Spotlight-V100", ".Trashes", ".fseventsd", "$RECYCLE.BIN",
};

// An --exclude pattern as it is matched: '\' a folder separator as '/', a
// '/' at the start anchoring it at the input folder, one at the end dropped.
struct Exclusion {
  std::string given;
  std::string pattern;
  // True matches the pattern against the path below the input, false against the name alone.
  bool whole_path;
};

Exclusion exclusion(const std::string& given) {
  std::string pattern = given;
  std::replace(pattern.begin(), pattern.end(), '\\', '/');
  const bool anchored = pattern.starts_with('/');
  if (anchored) pattern.erase(0, 1);
  if (pattern.ends_with('/')) pattern.pop_back();
  return {given, pattern, anchored || pattern.find('/') != std::string::npos};
}

// Holds the state of one collect_inputs run. It keeps a reference to the caller's InputSet and
// fills it directly, so the set must outlive the collector.
class InputCollector {
 public:
  InputCollector(InputSet& set, const fs::path& output, const InputRules& rules)
      : set_(set), output_given_(output), output_(canonical_or_empty(output)), keep_junk_(rules.keep_junk) {
    for (const std::string& given : rules.excludes) exclusions_.push_back(exclusion(given));
  }

  // Notes the HOSTPATH of a DOSPATH=HOSTPATH input, which the other
  // inputs' folders then leave out.
  void note_placed(const std::string& input);
  void add_input(const std::string& input, bool alone);

 private:
  static fs::path canonical_or_empty(const fs::path& path);
  bool is_output(const fs::path& file) const;
  bool holds_output(const fs::path& directory) const;
  bool excluded(const fs::path& path, const std::string& below_input);
  bool junk(const fs::path& path);
  bool placed_elsewhere(const fs::path& path) const;
  void add_directory(const fs::path& directory, const std::string& stored_path, const std::string& below_input);
  void add_file(const fs::path& file, const std::string& stored_path, const std::string& name);
  bool member_excluded(const fs::path& archive, const std::string& member_path);
  void add_zip_tar(const fs::path& archive, const std::string& stored_path);
  bool add_name(const std::string& stored_path, const std::string& name, const fs::path& source);
  // Returns nothing, so that the void methods can note a problem and stop in one statement,
  // "return problem(...)".
  void problem(const fs::path& file, const std::string& text) { set_.problems.push_back(path_text(file) + ": " + text); }

  InputSet& set_;
  // Kept beside output_ because holds_output needs the path even while no file is there yet.
  const fs::path output_given_;
  const fs::path output_;  // canonical; empty when it does not exist yet
  const bool keep_junk_;
  std::vector<Exclusion> exclusions_;
  std::map<fs::path, std::set<fs::path>> placed_;  // HOSTPATHs placed by DOSPATH, canonical, by file name
  std::map<std::string, fs::path> archive_names_;  // stored path + name -> first source
};

// Has to run for all inputs before the first add_input: a folder given ahead of the
// DOSPATH=HOSTPATH input would otherwise already have taken the file under its own name. A host
// path that does not exist is passed over here, and add_input reports it.
void InputCollector::note_placed(const std::string& input) {
  const size_t equals = input.find('=');
  if (equals == std::string::npos) return;
  const fs::path canonical = canonical_or_empty(host_path(input.substr(equals + 1)));
  if (!canonical.empty()) placed_[canonical.filename()].insert(canonical);
}

// Looks up the file name first, so that the path is resolved on disk only when a placed path has
// the same name. An unresolvable path gives an empty one, which note_placed never stores, so it
// cannot match.
bool InputCollector::placed_elsewhere(const fs::path& path) const {
  const auto named = placed_.find(path.filename());
  return named != placed_.end() && named->second.count(canonical_or_empty(path)) != 0;
}

// A match is also noted in the set, so this is to be asked once per path and only where a true
// answer leaves the path out.
bool InputCollector::junk(const fs::path& path) {
  if (keep_junk_) return false;
  const std::string name = path_text(path.filename());
  for (const std::string_view pattern : USUAL_JUNK) {
    if (matches_glob(pattern, name, false)) {
      set_.junk.push_back(path_text(path));
      return true;
    }
  }
  return false;
}

// fs::canonical needs the path to exist, so an empty result stands for a missing or unreachable
// one. Without the check in is_output, two such paths would compare as equal.
fs::path InputCollector::canonical_or_empty(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  return error ? fs::path() : canonical;
}

bool InputCollector::is_output(const fs::path& file) const {
  return !output_.empty() && canonical_or_empty(file) == output_;
}

// Whether the output, written or not yet, lies anywhere below `directory`:
// a kit written there would replace a file of the package or be packed by
// the next run.
bool InputCollector::holds_output(const fs::path& directory) const {
  std::error_code error;
  const fs::path folder = fs::canonical(directory, error);
  if (error) return false;
  // weakly_canonical resolves the part of the path that exists and keeps the rest as written,
  // which lets an output not yet written be compared too.
  const fs::path target = fs::weakly_canonical(fs::absolute(output_given_, error), error);
  if (error) return false;
  // Compares folder by folder, not letter by letter: /a/b holds /a/b/kit.exe, where the folder's
  // parts run out first, but not /a/bc/kit.exe, where "b" and "bc" differ. An output equal to the
  // folder itself is not counted as below it.
  const auto [folder_end, target_at] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
  return folder_end == folder.end() && target_at != target.end();
}

// The first rule that matches decides and is the one named in the note. `below_input` has '/'
// between folders and host spelling, not DOS names.
bool InputCollector::excluded(const fs::path& path, const std::string& below_input) {
  const std::string name = path_text(path.filename());
  for (const Exclusion& rule : exclusions_) {
    if (matches_glob(rule.pattern, rule.whole_path ? below_input : name, rule.whole_path)) {
      set_.excluded.push_back(path_text(path) + " (--exclude " + rule.given + ")");
      return true;
    }
  }
  return false;
}

// Sorts an input into one of three ways: a folder to walk, a zip or tar to unpack, or a single
// file. `alone` says that it is the only input, which puts a folder's files at the root.
void InputCollector::add_input(const std::string& input, bool alone) {
  const size_t equals = input.find('=');
  const bool placed = equals != std::string::npos;
  const fs::path host = host_path(placed ? input.substr(equals + 1) : input);
  DosPathText place = dos_path_from_text(placed ? input.substr(0, equals) : "", false);
  std::error_code error;
  // A host file may really be called "x=1.txt". When the whole text names something that exists
  // and the split does not work out, because "x" is no DOS path or "1.txt" is missing, the advice
  // on '=' helps more than a complaint about one half. When both halves are good, the split wins.
  if (placed && fs::exists(host_path(input), error) && (!place.problem.empty() || !fs::exists(host, error))) {
    return problem(input, "a name with '=', which splits DOSPATH=HOSTPATH: give it a DOS name first, as NAME=" + input);
  }
  if (!place.problem.empty()) return problem(input, "DOSPATH " + input.substr(0, equals) + ": " + place.problem);
  const fs::file_status status = fs::status(host, error);
  // Tested ahead of `error`, so that a missing path gets the same text whether or not the library
  // reports it as an error too.
  if (status.type() == fs::file_type::not_found) return problem(host, errno_text(ENOENT));
  if (error) return problem(host, error_text(error));
  if (fs::is_directory(status)) {
    if (holds_output(host)) {
      return problem(host, "holds the kit to write, " + path_text(output_given_) + "; write it outside the folders it packs");
    }
    if (!placed && !alone) {
      // Among several inputs a folder keeps its own name, as zip and tar do.
      const fs::path normal = fs::absolute(host, error).lexically_normal();
      const std::string own = dos_upper(path_text((normal.has_filename() ? normal : normal.parent_path()).filename()));
      if (const std::string why = dos_name_problem(own); !why.empty()) {
        return problem(host, "folder name is not a DOS name (" + why + "); give it one as NAME=" + path_text(host));
      }
      place.path = own;
    }
    // Stored paths end in a backslash, or are empty for the root, so that later steps can append a
    // name without looking.
    return add_directory(host, place.path.empty() ? "" : place.path + "\\", "");
  }
  // Only exclusions are asked here, not the junk list: a file named as an input itself goes in
  // even if it would be dropped from within a folder. Its name also serves as its path, so "/NAME"
  // matches it.
  if (excluded(host, path_text(host.filename()))) return;
  if (is_output(host)) return problem(host, "is the output file");
  // "DOCS\=FILE" and "=FILE" keep the file's own name.
  const bool into_folder = !placed || equals == 0 || input[equals - 1] == '\\' || input[equals - 1] == '/';
  // For "DOCS\READ.TXT" rfind gives 4, so split is 5 and leaves "DOCS\" and "READ.TXT". Without a
  // backslash, npos + 1 wraps to 0: the folder is empty and the whole text is the name.
  const size_t split = into_folder ? place.path.size() : place.path.rfind('\\') + 1;
  std::string folder = place.path.substr(0, split);
  if (into_folder && !folder.empty()) folder += '\\';
  // A zip or tar goes in as the files it holds, unless DOSPATH names a file
  // for it ("GAME.ZIP=game.zip").
  if (into_folder && fs::is_regular_file(status) && zip_tar_format_of(path_text(host))) return add_zip_tar(host, folder);
  add_file(host, folder, into_folder ? dos_upper(path_text(host.filename())) : place.path.substr(split));
}

// A member is left out when its name, or the name of a folder it is in,
// matches a pattern without '/', or its path or a folder's path below the
// archive matches one with '/', as for the files of an input folder.
bool InputCollector::member_excluded(const fs::path& archive, const std::string& member_path) {
  std::string below;
  for (const char c : member_path) {
    if (dos::is_path_separator(c)) {
      if (!below.empty() && (excluded(archive / below, below) || junk(archive / below))) return true;
      below += '/';
    } else {
      below += c;
    }
  }
  return excluded(archive / below, below) || junk(archive / below);
}

// The files a zip or tar holds, each under its DOS name below
// `stored_path`, with its date.
void InputCollector::add_zip_tar(const fs::path& archive, const std::string& stored_path) {
  const ZipTarContents contents = list_zip_tar(archive, sfx::MAX_ORIGINAL_SIZE, [&](const std::string& path) {
    return !member_excluded(archive, path);
  });
  if (!contents.error.empty()) return problem(archive, "cannot be read as a zip or tar: " + contents.error);
  for (const ZipTarRefusal& refusal : contents.refused) {
    problem(archive / refusal.path, refusal.reason + (refusal.too_large ? "; an entry holds at most " +
                                                                              std::to_string(sfx::MAX_ORIGINAL_SIZE) +
                                                                              " (leave it out with --exclude)"
                                                                        : ""));
  }
  // One reader is shared by all files taken from this archive and lives as long as any InputFile
  // that points to it.
  const auto members = std::make_shared<ZipTarMembers>(archive);
  for (const ZipTarMember& member : contents.files) {
    const fs::path source = archive / member.path;
    // "docs/readme.txt" placed below "PKG\" gives the stored path "PKG\DOCS\" and the name
    // "README.TXT".
    const MemberPlace place = member_place(member.path, stored_path);
    if (!place.problem.empty()) {
      problem(source, place.problem);
      continue;
    }
    if (place.stored_path.size() > MAX_STORED_PATH) {
      problem(source, "stored path " + place.stored_path + " is longer than " + std::to_string(MAX_STORED_PATH) +
                          " characters");
      continue;
    }
    // Comes after the other checks, so that a refused member neither holds a name against a later
    // one nor gets a number from members->add.
    if (!add_name(place.stored_path, place.name, source)) continue;
    set_.files.push_back({source, place.stored_path, place.name, member.size, members, members->add(member)});
  }
}

// Takes the stored path and name for `source`; false, with the problem
// noted, when another input has them already.
bool InputCollector::add_name(const std::string& stored_path, const std::string& name, const fs::path& source) {
  // emplace leaves an existing entry as it is, so `first` is then the earlier source, which the
  // message names.
  const auto [first, inserted] = archive_names_.emplace(stored_path + name, source);
  if (inserted) return true;
  std::error_code error;
  // Tells one host file reached by two paths from two files whose DOS names clash. A member's path
  // inside an archive is no file on the host, so it gets the second text.
  if (fs::equivalent(first->second, source, error)) {
    problem(source, "given more than once");
  } else {
    problem(source, "same name in the archive as " + path_text(first->second));
  }
  return false;
}

// `stored_path` and `below_input` name the same folder in two forms: DOS names with '\' for the
// kit, host names with '/' for the patterns. Both are empty at the top of a folder packed at the
// root.
void InputCollector::add_directory(const fs::path& directory, const std::string& stored_path,
                                   const std::string& below_input) {
  std::vector<fs::path> files;
  std::vector<fs::path> subdirectories;
  std::vector<FolderEntry> entries;
  std::error_code error;
  if (!list_folder(directory, entries, error)) return problem(directory, "cannot be read: " + error_text(error));
  for (const FolderEntry& entry : entries) {
    // Asked before any check of the DOS name, so that a file whose name cannot be stored can still
    // be left out by a pattern. An excluded entry is not noted as junk as well, since the first
    // hit ends the test.
    if (excluded(entry.path, below_input + path_text(entry.path.filename())) || junk(entry.path) ||
        placed_elsewhere(entry.path)) {
      continue;
    }
    if (!entry.is_folder) {
      files.push_back(entry.path);
    } else if (entry.is_link) {
      set_.warnings.push_back(path_text(entry.path) + ": symbolic link to a directory, not followed");
    } else {
      subdirectories.push_back(entry.path);
    }
  }
  // Entries are files only, so an empty folder cannot reach the kit.
  if (entries.empty()) set_.warnings.push_back(path_text(directory) + ": empty folder, not in the kit (put a file in it to keep it)");
  // Makes the order of the entries independent of the order in which the folder was listed. A
  // folder's own files go in ahead of those of its subfolders.
  std::sort(files.begin(), files.end());
  std::sort(subdirectories.begin(), subdirectories.end());
  for (const fs::path& file : files) {
    // Passed over without a note, unlike an output named as an input, which is a problem.
    if (!is_output(file)) add_file(file, stored_path, dos_upper(path_text(file.filename())));
  }
  for (const fs::path& subdirectory : subdirectories) {
    const std::string name = dos_upper(path_text(subdirectory.filename()));
    const std::string why = dos_name_problem(name);
    if (!why.empty()) {
      problem(subdirectory, "directory name is not a DOS name (" + why + ")");
      continue;
    }
    // The path for patterns keeps the host's spelling while the stored path takes the capitals.
    add_directory(subdirectory, stored_path + name + "\\", below_input + path_text(subdirectory.filename()) + "/");
  }
}

// Runs through the checks and reports the first that fails, so a file adds at most one problem
// line.
void InputCollector::add_file(const fs::path& file, const std::string& stored_path, const std::string& name) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) return problem(file, "not a regular file");
  const std::string why = dos_name_problem(name);
  if (!why.empty()) return problem(file, "not a DOS name (" + why + ")");
  if (stored_path.size() > MAX_STORED_PATH) {
    return problem(file, "stored path " + stored_path + " is longer than " + std::to_string(MAX_STORED_PATH) + " characters");
  }
  const uint64_t size = fs::file_size(file, error);
  if (error) return problem(file, error_text(error));
  if (size > sfx::MAX_ORIGINAL_SIZE) {
    return problem(file, std::to_string(size) + " bytes; an entry holds at most " +
                                   std::to_string(sfx::MAX_ORIGINAL_SIZE) + " (leave it out with --exclude)");
  }
  // Opened only to see that it can be, so that an unreadable file is reported with the other
  // problems before any kit is begun.
  if (!std::ifstream(file, std::ios::binary)) return problem(file, "cannot be read");
  // Kept last, so that a file refused above does not claim its name and make a good one look like
  // a duplicate.
  if (!add_name(stored_path, name, file)) return;
  set_.files.push_back({file, stored_path, name, size});
}

}  // namespace

std::span<const std::string_view> usual_junk() { return USUAL_JUNK; }

InputSet collect_inputs(const std::vector<std::string>& inputs, const fs::path& output, const InputRules& rules) {
  InputSet set;
  InputCollector collector(set, output, rules);
  for (const std::string& input : inputs) collector.note_placed(input);
  for (const std::string& input : inputs) collector.add_input(input, inputs.size() == 1);
  // A folder left out of a zip or tar is noted for each of its files.
  for (std::vector<std::string>* left_out : {&set.excluded, &set.junk}) {
    // std::unique drops only equal neighbours, so the lines have to be sorted first.
    std::sort(left_out->begin(), left_out->end());
    left_out->erase(std::unique(left_out->begin(), left_out->end()), left_out->end());
  }
  // A kit of no file installs nothing; it is no kit to ship.
  if (set.files.empty() && set.problems.empty()) {
    // Reached only when no problem is noted, as one would already explain why no file is left. The
    // text depends on which of the two lists took something out.
    const char* what = !set.excluded.empty() && !set.junk.empty()
                           ? "--exclude and the usual junk (--keep-junk packs it) leave out every file of the INPUTs"
                       : !set.excluded.empty() ? "--exclude leaves out every file of the INPUTs"
                       : !set.junk.empty()     ? "the INPUTs hold only the usual junk, left out (--keep-junk packs it)"
                                               : "the INPUTs hold no file";
    set.problems.push_back(std::string("nothing to pack: ") + what);
  }
  if (set.files.size() > MAX_ENTRIES) {
    set.problems.push_back(std::to_string(set.files.size()) + " files, more than the " + std::to_string(MAX_ENTRIES) +
                           " entries an archive can hold");
  }
  return set;
}

// Works on text alone and touches no disk. When `problem` is set, the stored path may be half
// built and the name empty, so callers must look at `problem` first.
MemberPlace member_place(const std::string& member_path, const std::string& stored_path) {
  MemberPlace place{stored_path, "", ""};
  if (member_path.empty() || dos::is_path_separator(member_path.front())) {
    place.problem = "a path from the root";
    return place;
  }
  const std::vector<std::string> components = split_path(member_path);
  for (size_t at = 0; at < components.size(); ++at) {
    const std::string& component = components[at];
    const bool last = at + 1 == components.size();
    // The doubled separator in "A//B" adds no folder. An empty last component is not skipped but
    // goes on to the name check.
    if (component == "." || (component.empty() && !last)) continue;
    if (component == "..") {
      place.problem = "a path that climbs out of the archive with ..";
      return place;
    }
    const std::string name = dos_upper(component);
    if (const std::string why = dos_name_problem(name); !why.empty()) {
      place.problem = (last ? "not a DOS name (" : "folder " + component + " is not a DOS name (") + why + ")";
      return place;
    }
    if (last) {
      place.name = name;
    } else {
      // From "SUB\", the member "a/./b/c.txt" grows the path to "SUB\A\" and then "SUB\A\B\", with
      // "C.TXT" left as the name.
      place.stored_path += name + "\\";
    }
  }
  return place;
}

namespace {

// Changes A to Z only, so other bytes are compared as they are and the host's locale plays no
// part.
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the set that starts at pattern[at] (just after its '[') takes `c`;
// `at` moves past the closing ']'. None when the set has no ']'.
std::optional<bool> set_takes(std::string_view pattern, size_t& at, char c) {
  size_t next = at;
  const bool negated = next < pattern.size() && (pattern[next] == '!' || pattern[next] == '^');
  if (negated) ++next;
  bool taken = false;
  bool first = true;
  // `first` lets a ']' right after "[" or "[!" count as a member, so "[]a]" takes ']' or 'a'.
  while (next < pattern.size() && (first || pattern[next] != ']')) {
    first = false;
    char low = pattern[next];
    if (low == '\\' && next + 1 < pattern.size()) low = pattern[++next];
    ++next;
    char high = low;
    // A '-' makes a range only when something other than the closing ']' follows: "[a-]" takes 'a'
    // or '-'.
    if (next + 1 < pattern.size() && pattern[next] == '-' && pattern[next + 1] != ']') {
      high = pattern[next + 1];
      if (high == '\\' && next + 2 < pattern.size()) high = pattern[++next + 1];
      next += 2;
    }
    // Both ends and the character are folded, so "[A-F]" takes 'c' as well.
    if (folded(low) <= folded(c) && folded(c) <= folded(high)) taken = true;
  }
  // `at` is still unchanged here, which lets the caller go back and read the '[' as a plain
  // character.
  if (next >= pattern.size()) return std::nullopt;
  at = next + 1;
  return taken != negated;
}

}  // namespace

bool matches_glob(std::string_view pattern, std::string_view text, bool whole_path) {
  // Backtracking to the last '*' only: the usual linear-time form, since a
  // later '*' covers whatever an earlier one could have taken.
  size_t p = 0;
  // For "*.bak" on "a.b.bak", the '*' first takes nothing, then "a", where ".b" fits but 'a' meets
  // '.'. It grows to "a.b", after which ".bak" fits to the end.
  size_t t = 0;
  std::optional<size_t> star_p;
  size_t star_t = 0;
  while (t < text.size()) {
    const char c = text[t];
    bool step = false;
    if (p < pattern.size()) {
      const char wanted = pattern[p];
      if (wanted == '*') {
        // Remembers the place after the '*', not the '*' itself, so that a retry goes on with what
        // follows it.
        star_p = ++p;
        star_t = t;
        continue;
      }
      size_t after = p + 1;
      if (wanted == '?') {
        // A '/' fails here for a whole path, so "A?B" does not match "A/B".
        step = !(whole_path && c == '/');
      } else if (wanted == '[') {
        const std::optional<bool> taken = set_takes(pattern, after, c);
        if (taken) {
          step = *taken && !(whole_path && c == '/');
        } else {
          after = p + 1;
          step = c == '[';
        }
      } else if (wanted == '\\' && p + 1 < pattern.size()) {
        after = p + 2;
        step = folded(pattern[p + 1]) == folded(c);
      } else {
        step = folded(wanted) == folded(c);
      }
      if (step) {
        p = after;
        ++t;
        continue;
      }
    }
    // A '*' takes one more character, but never a '/' for a whole path.
    if (!star_p || (whole_path && text[star_t] == '/')) return false;
    // Starts over behind the '*' with one more character given to it. star_t only grows for a
    // given '*', so the loop ends.
    p = *star_p;
    t = ++star_t;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up, so only a pattern with nothing but '*' left over matches: "A*" fits "A",
  // "A?" does not.
  return p == pattern.size();
}

}  // namespace pack
