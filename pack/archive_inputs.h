// A zip or tar given to `create` as an INPUT: its files, named as DOS names
// by the same rules as files on disk, with their dates.
#pragma once

#include <string>

namespace pack {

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

}  // namespace pack
