// The host names of the entries of the folders a program looks in, under
// their DOS names, read once per folder: DOS names are case-blind, and a
// lookup must not read the whole folder for every name. A folder is read
// again when its modification time shows a change that was not the
// program's own; a change by another program within the same tick of the
// host's clock may go unseen until the folder changes again. The time is
// the one the walk of a path took on its way into the folder, or else one
// taken when the name is looked for.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace dos::host {

// An entry of a host folder as DOS sees it.
struct HostEntry {
  std::string name;  // its host name; empty when the folder holds no such DOS name
  bool is_link;      // a symbolic link, whatever it leads to
  bool absent;       // the folder was read and holds no such name
  bool has_status;   // `status` is the entry's own (not what a link leads to)
  struct stat status;
};

class DirectoryCache {
 public:
  // The entry of `directory` (empty for the current one, else ending in a
  // slash) whose DOS name is `dos_name`. A name in capitals is taken as it
  // stands; the listing is read (or found up to date) only for the others.
  // `folder` is the status of `directory` when the caller has just taken it
  // (a directory reached through no link), else null and it is taken here.
  HostEntry find(const std::string& directory, const std::string& dos_name, const struct stat* folder);
  // The program made `host_name` in `directory`, which find() has just
  // found absent, so the listing it read stays up to date.
  void created(const std::string& directory, const std::string& host_name);
  // The program removed `host_name` from `directory`; the folder will be
  // read again the next time its listing is wanted.
  void removed(const std::string& directory, const std::string& host_name);

 private:
  struct Listing {
    timespec modified{};  // of the folder when it was read; none before
    std::unordered_map<std::string, std::string> host_names;  // by DOS name
  };
  using FolderId = std::pair<dev_t, ino_t>;

  // The folder's listing, read again when it is out of date; null when the
  // folder cannot be read. `folder` as for find().
  Listing* listing(const std::string& directory, const struct stat* folder);
  // The listing of `directory` if one is kept; with `changed_now`, taken as
  // up to date after the program's own change just made, which the caller
  // applies.
  Listing* kept_listing(const std::string& directory, bool changed_now);

  std::map<FolderId, Listing> listings_;
};

// The DOS name under which a host file or directory is seen: its name in
// capitals when it is a DOS name, else empty (DOS cannot reach it).
std::string visible_dos_name(const std::string& host_name);

}  // namespace dos::host
