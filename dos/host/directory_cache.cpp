#include "dos/host/directory_cache.h"

#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>

#include "dos/dos_name.h"

namespace dos::host {

namespace {

const char* folder_path(const std::string& directory) { return directory.empty() ? "." : directory.c_str(); }

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

}  // namespace

std::string visible_dos_name(const std::string& host_name) {
  char form[NAME_FORM_SIZE];
  const NameKind kind = dos_name_form(host_name.data(), static_cast<uint16_t>(host_name.size()), form);
  if (kind != NAME_VALID && kind != NAME_NO_BASE) return {};
  const std::string dos_name(form);
  // Only a name that DOS keeps as it stands, but for its case: nothing
  // dropped and nothing cut.
  if (dos_name.size() != host_name.size()) return {};
  for (size_t i = 0; i < dos_name.size(); ++i) {
    if (ascii_upper(host_name[i]) != dos_name[i]) return {};
  }
  return dos_name;
}

DirectoryCache::Listing* DirectoryCache::listing(const std::string& directory, const struct stat* folder_status) {
  struct stat taken;
  if (folder_status == nullptr) {
    if (stat(folder_path(directory), &taken) != 0) return nullptr;
    folder_status = &taken;
  }
  Listing& kept = listings_[{folder_status->st_dev, folder_status->st_ino}];
  if (same_time(kept.modified, folder_status->st_mtim)) return &kept;
  DIR* folder = opendir(folder_path(directory));
  if (folder == nullptr) return nullptr;
  kept.modified = folder_status->st_mtim;
  kept.host_names.clear();
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    const std::string dos_name = visible_dos_name(name);
    // Where several host names give one DOS name, the one in capitals wins.
    if (!dos_name.empty() && (name == dos_name || kept.host_names.count(dos_name) == 0)) {
      kept.host_names[dos_name] = name;
    }
  }
  closedir(folder);
  return &kept;
}

HostEntry DirectoryCache::find(const std::string& directory, const std::string& dos_name,
                               const struct stat* folder) {
  HostEntry entry{{}, false, false, false, {}};
  if (lstat((directory + dos_name).c_str(), &entry.status) == 0) {
    entry.name = dos_name;
  } else {
    const bool missing = errno == ENOENT;
    const Listing* names = listing(directory, folder);
    if (names == nullptr) return entry;
    const auto found = names->host_names.find(dos_name);
    entry.absent = missing;
    if (found == names->host_names.end()) return entry;
    if (lstat((directory + found->second).c_str(), &entry.status) != 0) {
      entry.absent = missing && errno == ENOENT;
      return entry;
    }
    entry.name = found->second;
    entry.absent = false;
  }
  entry.has_status = true;
  entry.is_link = S_ISLNK(entry.status.st_mode);
  return entry;
}

DirectoryCache::Listing* DirectoryCache::kept_listing(const std::string& directory, bool changed_now) {
  struct stat folder_info;
  if (stat(folder_path(directory), &folder_info) != 0) return nullptr;
  const auto kept = listings_.find({folder_info.st_dev, folder_info.st_ino});
  if (kept == listings_.end()) return nullptr;
  if (changed_now) kept->second.modified = folder_info.st_mtim;
  return &kept->second;
}

void DirectoryCache::created(const std::string& directory, const std::string& host_name) {
  Listing* kept = kept_listing(directory, true);
  const std::string dos_name = visible_dos_name(host_name);
  if (kept != nullptr && !dos_name.empty()) kept->host_names.emplace(dos_name, host_name);
}

void DirectoryCache::removed(const std::string& directory, const std::string& host_name) {
  Listing* kept = kept_listing(directory, false);
  if (kept == nullptr) return;
  const auto entry = kept->host_names.find(visible_dos_name(host_name));
  if (entry != kept->host_names.end() && entry->second == host_name) kept->host_names.erase(entry);
}

}  // namespace dos::host
