// The files that `create` packs, each a record of where it goes in the
// package (stored path and DOS name) and where its bytes come from, checked
// against the format's limits before anything is written. An INPUT is a
// host file or folder, or DOSPATH=HOSTPATH to place it elsewhere in the
// package. The output file is never one of them.
#pragma once

#include <stdint.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pack/zip_tar_reader.h"

namespace pack {

struct InputFile {
  // The host file; for a member of a zip or tar INPUT, the archive's path
  // followed by the member's.
  std::filesystem::path source;
  std::string stored_path;  // "" or "SUB\" or "A\B\"
  std::string name;         // DOS name in capitals
  uint64_t size;
  // A member of a zip or tar INPUT, read with the archive; null for a host
  // file.
  std::shared_ptr<const ZipTarMember> member = nullptr;
};

struct InputSet {
  std::vector<InputFile> files;
  std::vector<std::string> problems;  // one line per offending file or limit
  std::vector<std::string> warnings;  // what was left out without stopping create
  std::vector<std::string> excluded;  // one line per file or folder an exclusion left out
};

// What the INPUTs put in the package. A file goes in under its own name at
// the package's root; a folder's files go in with stored paths for its
// subfolders, at the root when the folder is the only INPUT, else under the
// folder's own name. DOSPATH=HOSTPATH (split at the first '=', which no DOS
// name holds) stores a file as DOSPATH (into the folder DOSPATH when it ends
// in '\') and a folder's files below DOSPATH ("" for the root).
// An INPUT that is `output` or a folder that holds it is a problem; a link
// inside a folder to `output` is left out. Symbolic links to directories
// inside an input directory are not followed (a link to a folder above would
// repeat the tree for ever); each is a warning. A file or folder that
// matches one of `excludes` is left out with its folder's contents before
// its name is checked: a pattern without '/' is matched against the name
// alone, one with '/' against the path below the input folder
// ("DOCS/*.BAK"), letters in either case.
InputSet collect_inputs(const std::vector<std::string>& inputs, const std::filesystem::path& output,
                        const std::vector<std::string>& excludes = {});

}  // namespace pack
