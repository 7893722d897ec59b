// What `create` packs: its INPUTs (host files and folders, the members of
// zips and tars) as entries with DOS names, and the shell wildcards of
// --exclude that leave some out.
#pragma once

#include <stdint.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pack/kit/zip_tar.h"

namespace pack {

// The files that `create` packs, each a record of where it goes in the
// package (stored path and DOS name) and where its bytes come from, checked
// against the format's limits before anything is written. An INPUT is a
// host file or folder, or DOSPATH=HOSTPATH to place it elsewhere in the
// package. The output file is never one of them.

struct InputFile {
  // The host file; for a member of a zip or tar INPUT, the archive's path
  // followed by the member's.
  std::filesystem::path source;
  std::string stored_path;  // "" or "SUB\" or "A\B\"
  std::string name;         // DOS name in capitals
  uint64_t size;
  // For a member of a zip or tar INPUT, the archive's members it is read
  // from, in turn, and its number there; null for a host file.
  std::shared_ptr<ZipTarMembers> archive = nullptr;
  size_t member = 0;
};

struct InputSet {
  std::vector<InputFile> files;
  std::vector<std::string> problems;  // one line per offending file or limit
  std::vector<std::string> warnings;  // what was left out without stopping create
  std::vector<std::string> excluded;  // one line per file or folder an exclusion left out
  std::vector<std::string> junk;      // each file or folder left out as the usual junk
};

// What leaves files of the INPUTs out: the shell wildcards of --exclude, and
// unless `keep_junk`, the usual junk that hosts and tools leave in folders.
struct InputRules {
  std::vector<std::string> excludes;
  bool keep_junk = false;
};

// The names of the usual junk, as wildcards of names: thumbnail caches,
// folder settings, editor backups, version control folders.
std::span<const std::string_view> usual_junk();

// What the INPUTs put in the package. A file goes in under its own name at
// the package's root; a folder's files go in with stored paths for its
// subfolders, at the root when the folder is the only INPUT, else under the
// folder's own name. DOSPATH=HOSTPATH (split at the first '=', which no DOS
// name holds) stores a file as DOSPATH (into the folder DOSPATH when it ends
// in '\') and a folder's files below DOSPATH ("" for the root).
// A file or folder that a DOSPATH=HOSTPATH INPUT names is left out of the
// other INPUTs' folders, so that it goes in once, under its DOSPATH.
// An INPUT that is `output` or a folder that holds it is a problem; a link
// inside a folder to `output` is left out. Symbolic links to directories
// inside an input directory are not followed (a link to a folder above would
// repeat the tree for ever); each is a warning. A file or folder that
// matches one of the rules' excludes is left out with its folder's contents
// before its name is checked: '\' and '/' both part folders; a pattern
// without one is matched against the name alone, one with one against the
// path below the input folder ("DOCS/*.BAK"; "/NAME" for NAME at the top
// only), letters in either case. Within folders and zips and tars the usual
// junk is left out too, unless the rules keep it. Inputs that leave no file
// are a problem: there is nothing to pack.
InputSet collect_inputs(const std::vector<std::string>& inputs, const std::filesystem::path& output,
                        const InputRules& rules = {});

// A zip or tar given to `create` as an INPUT: its files, named as DOS names
// by the same rules as files on disk, with their dates.

struct MemberPlace {
  std::string stored_path;  // "" or "SUB\" or "A\B\"
  std::string name;         // DOS name in capitals
  std::string problem;      // empty when the member can go into a kit
};

// Where a member stored as `member_path` ('/' or '\' between folders, as
// zips made on DOS have them) goes below `stored_path`: every folder and
// the name put in capitals and checked as a DOS name. A path from the root
// or one that climbs out with ".." is a problem; "." components are dropped.
MemberPlace member_place(const std::string& member_path, const std::string& stored_path);

// The shell wildcards of --exclude, matched the same way on every host.

// Shell wildcard match, letters in either case: '*' any run of characters,
// '?' one, "[...]" one of a set ("[a-z]", "[!0-9]" or "[^0-9]" for one not
// in it; a ']' first is one of the set), '\' takes the next character as it
// is. With `whole_path`, no wildcard or set matches a '/'. A '[' without its
// ']' is a plain character.
bool matches_glob(std::string_view pattern, std::string_view text, bool whole_path);

}  // namespace pack
