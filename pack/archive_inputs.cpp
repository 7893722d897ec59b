#include "pack/archive_inputs.h"

#include "dos/dos_name.h"
#include "pack/dos_names.h"

namespace pack {

MemberPlace member_place(const std::string& member_path, const std::string& stored_path) {
  MemberPlace place{stored_path, "", ""};
  if (member_path.empty() || dos::is_path_separator(member_path.front())) {
    place.problem = "a path from the root";
    return place;
  }
  std::vector<std::string> components(1);
  for (const char c : member_path) {
    if (dos::is_path_separator(c)) {
      components.emplace_back();
    } else {
      components.back() += c;
    }
  }
  for (size_t at = 0; at < components.size(); ++at) {
    const std::string& component = components[at];
    const bool last = at + 1 == components.size();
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
      place.stored_path += name + "\\";
    }
  }
  return place;
}

}  // namespace pack
