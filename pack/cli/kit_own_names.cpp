/*
 * Turns an archive's path into the relative path its output takes below a folder, and words the
 * refusal for one that yields none. kit_own_place extends what kit_own_name finds and hands an
 * empty result on unchanged.
 */
#include "pack/cli/kit_own_names.h"

#include "pack/platform/host_system.h"

namespace pack {
namespace fs = std::filesystem;

fs::path kit_own_name(const std::string& archive) {
  const fs::path name = host_path(archive).stem();
  const bool only_dots = name.native().find_first_not_of(fs::path::value_type('.')) == fs::path::string_type::npos;
  return only_dots ? fs::path() : name;
}

fs::path kit_own_place(const std::string& archive, bool keep_folders) {
  const fs::path name = kit_own_name(archive);
  if (name.empty() || !keep_folders) return name;
  fs::path place;
  // Normalising first lets x/../y cancel to y, so the ".." parts skipped below are only those that
  // lead the path.
  for (const fs::path& part : host_path(archive).parent_path().lexically_normal().relative_path()) {
    if (part != "." && part != ".." && !part.empty()) place /= part;
  }
  return place / name;
}

std::string no_own_name_problem(const std::string& archive, const fs::path& folder, const std::string& not_done,
                                const std::string& own) {
  return archive + ": " + not_done + ", since its name without the extension, \"" +
         path_text(host_path(archive).stem()) + "\", names no " + own + " of its own in " + path_text(folder) +
         "; rename the kit";
}

}  // namespace pack
