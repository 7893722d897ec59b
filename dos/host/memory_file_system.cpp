#include "dos/host/memory_file_system.h"

#include <time.h>

#include <algorithm>
#include <string_view>

#include "dos/dos_name.h"
#include "dos/dos_time.h"
#include "dos/host/fatal.h"

namespace dos::host {

namespace {

constexpr uint16_t FILES_DRIVE = 2;  // files live on drive C:, as on the host
constexpr uint64_t CLUSTER_BYTES = 512;

uint64_t clusters_for(uint64_t bytes) { return (bytes + CLUSTER_BYTES - 1) / CLUSTER_BYTES; }

uint64_t clusters_below(const MemoryFileSystem::Node& directory, const MemoryFileSystem::Node* except) {
  uint64_t clusters = 0;
  for (const auto& [key, child] : directory.children) {
    if (child.get() == except) continue;
    clusters += child->directory ? clusters_below(*child, except) : clusters_for(child->data.size());
  }
  return clusters;
}

char upper_case_byte(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

std::string upper_case(std::string name) {
  for (char& c : name) c = upper_case_byte(c);
  return name;
}

std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && !is_path_separator(path[end])) ++end;
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

DosStamp now() { return dos_stamp(local_civil_time(time(nullptr))); }

void list_below(const MemoryFileSystem::Node& directory, const std::string& prefix,
                std::vector<std::pair<std::string, const MemoryFileSystem::Node*>>& out) {
  for (const auto& [key, child] : directory.children) {
    // A second name of a file (a hard link) shows as its key.
    const std::string path = prefix + (upper_case(child->name) == key ? child->name : key);
    out.emplace_back(path, child.get());
    if (child->directory) list_below(*child, path + "\\", out);
  }
}

}  // namespace

MemoryFileSystem::MemoryFileSystem() : root_(std::make_shared<Node>()), current_{root_.get()} {
  root_->directory = true;
}

// It runs at every DOS call that names a path: the components are taken in
// place, and the walk and the key go into buffers kept between calls.
MemoryFileSystem::Located MemoryFileSystem::locate(const std::string& path) {
  const bool from_root = !path.empty() && is_path_separator(path[0]);
  std::vector<Node*>& trail = walk_;
  if (from_root) {
    trail.assign(1, root_.get());
  } else {
    trail.assign(current_.begin(), current_.end());
  }
  // The last component: from last_start to the end, separators after it left out.
  size_t end = path.size();
  while (end > 0 && is_path_separator(path[end - 1])) --end;
  size_t last_start = end;
  while (last_start > 0 && !is_path_separator(path[last_start - 1])) --last_start;
  if (end == 0 && !from_root) return {ERROR_FILE_NOT_FOUND, nullptr, {}, nullptr};
  for (size_t start = 0; start < last_start;) {
    size_t stop = start;
    while (stop < last_start && !is_path_separator(path[stop])) ++stop;
    const std::string_view part(path.data() + start, stop - start);
    start = stop + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (trail.size() > 1) trail.pop_back();
      continue;
    }
    key_.assign(part);
    for (char& c : key_) c = upper_case_byte(c);
    const auto child = trail.back()->children.find(key_);
    if (child == trail.back()->children.end() || !child->second->directory) {
      return {ERROR_PATH_NOT_FOUND, nullptr, {}, nullptr};
    }
    trail.push_back(child->second.get());
  }
  if (end == 0) return {0, nullptr, {}, trail.back()};
  const std::string last = path.substr(last_start, end - last_start);
  if (last == "." || last == "..") {
    if (last == ".." && trail.size() > 1) trail.pop_back();
    return {0, nullptr, last, trail.back()};
  }
  Node* holder = trail.back();
  if (const std::shared_ptr<Node> device = device_named(last)) return {0, holder, last, device.get()};
  key_.assign(last);
  for (char& c : key_) c = upper_case_byte(c);
  const auto child = holder->children.find(key_);
  return {0, holder, last, child == holder->children.end() ? nullptr : child->second.get()};
}

// Without a copy of the name: it runs at every lookup.
std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::device_named(const std::string& component) const {
  const size_t base = std::min(component.find('.'), component.size());
  for (const auto& [name, device] : devices_) {
    if (name.size() != base) continue;
    size_t i = 0;
    while (i < base && name[i] == upper_case_byte(component[i])) ++i;
    if (i == base) return device;
  }
  return nullptr;
}

MemoryFileSystem::Node& MemoryFileSystem::add_child(Node& holder, const std::string& name, bool directory) {
  auto node = std::make_shared<Node>();
  node->name = name;
  node->directory = directory;
  node->stamp = now();
  Node& added = *node;
  holder.children[upper_case(name)] = std::move(node);
  return added;
}

MemoryFileSystem::Node& MemoryFileSystem::add_directory(const std::string& path) {
  Node* directory = (!path.empty() && is_path_separator(path[0])) ? root_.get() : current_.back();
  for (const std::string& part : components(path)) {
    const auto child = directory->children.find(upper_case(part));
    directory = child != directory->children.end() ? child->second.get() : &add_child(*directory, part, true);
    if (!directory->directory) fatal("%s: a file stands in the way", path.c_str());
  }
  return *directory;
}

MemoryFileSystem::Node& MemoryFileSystem::add_file(const std::string& path, std::vector<uint8_t> data) {
  const size_t cut = path.find_last_of("\\/");
  Node& holder = cut == std::string::npos ? *current_.back() : add_directory(path.substr(0, cut + 1));
  Node& file = add_child(holder, path.substr(cut == std::string::npos ? 0 : cut + 1), false);
  file.data = std::move(data);
  return file;
}

MemoryFileSystem::Node& MemoryFileSystem::add_file(const std::string& path,
                                                   std::shared_ptr<const FileContents> contents) {
  Node& file = add_file(path, std::vector<uint8_t>{});
  file.contents = std::move(contents);
  file.read_only = true;
  return file;
}

MemoryFileSystem::Node& MemoryFileSystem::add_link(const std::string& path, const std::string& existing) {
  const Located file = locate(existing);
  if (file.error != 0 || file.node == nullptr || file.holder == nullptr || file.node->directory) {
    fatal("%s: no such file", existing.c_str());
  }
  const size_t cut = path.find_last_of("\\/");
  Node& holder = cut == std::string::npos ? *current_.back() : add_directory(path.substr(0, cut + 1));
  const std::string name = path.substr(cut == std::string::npos ? 0 : cut + 1);
  holder.children[upper_case(name)] = file.holder->children.at(upper_case(file.name));
  return *file.node;
}

MemoryFileSystem::Node& MemoryFileSystem::install_device(const std::string& name, bool searched) {
  auto device = std::make_shared<Node>();
  device->name = upper_case(name);
  device->device = true;
  device->searched = searched;
  device->stamp = now();
  Node& installed = *device;
  devices_[device->name] = std::move(device);
  return installed;
}

MemoryFileSystem::Node* MemoryFileSystem::node(const std::string& path) {
  const Located found = locate(path);
  return found.error == 0 ? found.node : nullptr;
}

void MemoryFileSystem::change_directory(const std::string& path) {
  const Located found = locate(path);
  if (found.error != 0 || found.node == nullptr || !found.node->directory) {
    fatal("%s: no such directory", path.c_str());
  }
  // The trail from the root: walk the path again, keeping every step.
  std::vector<Node*> trail = (!path.empty() && is_path_separator(path[0])) ? std::vector<Node*>{root_.get()} : current_;
  for (const std::string& part : components(path)) {
    if (part == "..") {
      if (trail.size() > 1) trail.pop_back();
    } else if (part != ".") {
      trail.push_back(trail.back()->children.at(upper_case(part)).get());
    }
  }
  current_ = std::move(trail);
}

void MemoryFileSystem::limit_free_space(uint64_t bytes) {
  cluster_limit_ = clusters_used(nullptr) + bytes / CLUSTER_BYTES;
}

uint64_t MemoryFileSystem::clusters_used(const Node* except) const { return clusters_below(*root_, except); }

std::vector<std::pair<std::string, const MemoryFileSystem::Node*>> MemoryFileSystem::listing() const {
  std::vector<std::pair<std::string, const Node*>> nodes;
  list_below(*root_, "", nodes);
  std::sort(nodes.begin(), nodes.end());
  return nodes;
}

Lookup MemoryFileSystem::find(const std::string& path) {
  const Located found = locate(path);
  if (found.error != 0) return {found.error, {}};
  if (found.node == nullptr || !found.node->searched) return {ERROR_FILE_NOT_FOUND, {}};
  const Node& node = *found.node;
  const auto size = static_cast<uint32_t>(std::min<uint64_t>(node.size(), UINT32_MAX));
  return {0, {node.name, node.directory, node.read_only, node.device, size, node.stamp}};
}

Opened MemoryFileSystem::open_on(std::shared_ptr<Node> node) {
  auto slot = std::find(open_.begin(), open_.end(), std::nullopt);
  if (slot == open_.end()) slot = open_.insert(open_.end(), std::nullopt);
  *slot = OpenNode{std::move(node), 0};
  return {0, static_cast<int>(slot - open_.begin())};
}

Opened MemoryFileSystem::open(const std::string& path, uint8_t) {
  const Located found = locate(path);
  if (found.error != 0) return {found.error, -1};
  if (found.node == nullptr) return {ERROR_FILE_NOT_FOUND, -1};
  if (found.node->directory) return {ERROR_ACCESS_DENIED, -1};
  if (found.node->device) return open_on(device_named(found.name));
  return open_on(found.holder->children.at(upper_case(found.name)));
}

Opened MemoryFileSystem::create(const std::string& path, bool read_only, bool only_new) {
  const Located found = locate(path);
  if (found.error != 0) return {found.error, -1};
  if (found.holder == nullptr || (found.node != nullptr && found.node->directory)) {
    return {ERROR_ACCESS_DENIED, -1};
  }
  if (found.node != nullptr && only_new) return {ERROR_FILE_EXISTS, -1};
  if (found.node != nullptr && found.node->device) return open_on(device_named(found.name));
  // An existing file keeps its bytes for its other names: this one gets a
  // new, empty file.
  const std::string name = found.node != nullptr ? found.node->name : found.name;
  add_child(*found.holder, name, false).read_only = found.node == nullptr && read_only;
  return open_on(found.holder->children.at(upper_case(found.name)));
}

uint16_t MemoryFileSystem::make_directory(const std::string& path) {
  const Located found = locate(path);
  if (found.error != 0) return found.error;
  if (found.holder == nullptr || found.node != nullptr) return ERROR_ACCESS_DENIED;
  add_child(*found.holder, found.name, true);
  return 0;
}

uint16_t MemoryFileSystem::remove(const std::string& path) {
  const Located found = locate(path);
  if (found.error != 0) return found.error;
  if (found.node == nullptr) return ERROR_FILE_NOT_FOUND;
  if (found.holder == nullptr || found.node->directory || found.node->device) return ERROR_ACCESS_DENIED;
  found.holder->children.erase(upper_case(found.name));
  return 0;
}

uint16_t MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  const Located source = locate(from);
  if (source.error != 0) return source.error;
  if (source.node == nullptr) return ERROR_FILE_NOT_FOUND;
  if (source.holder == nullptr || source.node->directory || source.node->device) return ERROR_ACCESS_DENIED;
  const Located target = locate(to);
  if (target.error != 0) return target.error;
  if (target.holder == nullptr || target.node != nullptr) return ERROR_ACCESS_DENIED;
  std::shared_ptr<Node> file = source.holder->children.at(upper_case(source.name));
  source.holder->children.erase(upper_case(source.name));
  file->name = target.name;
  target.holder->children[upper_case(target.name)] = std::move(file);
  return 0;
}

MemoryFileSystem::OpenNode& MemoryFileSystem::open_node(int file) {
  if (file < 0 || static_cast<size_t>(file) >= open_.size() || !open_[file]) {
    fatal("memory file %d is not open", file);
  }
  return *open_[file];
}

Transfer MemoryFileSystem::read(int file, uint8_t* buffer, uint16_t count) {
  OpenNode& open = open_node(file);
  const Node& node = *open.node;
  if (node.device) return {0, 0};
  const auto size = static_cast<int64_t>(node.size());
  if (open.position >= size) return {0, 0};
  auto got = static_cast<uint16_t>(std::min<int64_t>(count, size - open.position));
  if (node.contents) {
    got = static_cast<uint16_t>(node.contents->read_at(static_cast<uint64_t>(open.position), buffer, got));
  } else {
    std::copy_n(node.data.begin() + open.position, got, buffer);
  }
  open.position += got;
  return {0, got};
}

Transfer MemoryFileSystem::write(int file, const uint8_t* buffer, uint16_t count) {
  OpenNode& open = open_node(file);
  std::vector<uint8_t>& data = open.node->data;
  if (open.node->contents) return {ERROR_ACCESS_DENIED, 0};
  if (open.node->device) {
    data.insert(data.end(), buffer, buffer + count);
    return {0, count};
  }
  const auto wanted_end = static_cast<uint64_t>(open.position) + count;
  if (cluster_limit_ && clusters_for(wanted_end) > clusters_for(data.size())) {
    const uint64_t used = clusters_used(open.node.get());
    const uint64_t room = *cluster_limit_ > used ? (*cluster_limit_ - used) * CLUSTER_BYTES : 0;
    if (room <= static_cast<uint64_t>(open.position)) return {0, 0};
    count = static_cast<uint16_t>(std::min<uint64_t>(count, room - static_cast<uint64_t>(open.position)));
  }
  const auto end = static_cast<size_t>(open.position) + count;
  if (data.size() < end) data.resize(end);
  std::copy_n(buffer, count, data.begin() + open.position);
  open.position += count;
  open.node->stamp = now();
  return {0, count};
}

uint16_t MemoryFileSystem::truncate(int file) {
  OpenNode& open = open_node(file);
  if (open.node->contents) return ERROR_ACCESS_DENIED;
  open.node->data.resize(static_cast<size_t>(open.position));
  open.node->stamp = now();
  return 0;
}

Position MemoryFileSystem::seek(int file, int64_t distance, SeekMethod method) {
  OpenNode& open = open_node(file);
  const int64_t base = method == SEEK_FROM_START     ? 0
                       : method == SEEK_FROM_CURRENT ? open.position
                                                     : static_cast<int64_t>(open.node->size());
  if (base + distance < 0) return {ERROR_GENERAL_FAILURE, 0};
  open.position = base + distance;
  return {0, static_cast<uint32_t>(open.position)};
}

uint16_t MemoryFileSystem::set_stamp(int file, DosStamp stamp) {
  open_node(file).node->stamp = stamp;
  return 0;
}

Result MemoryFileSystem::device_information(int file) {
  return {false, open_node(file).node->device ? uint16_t{DEVICE_IS_DEVICE} : FILES_DRIVE};
}

void MemoryFileSystem::close(int file) {
  open_node(file);
  open_[file].reset();
}

}  // namespace dos::host
