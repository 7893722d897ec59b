#include "tests/v86/file_set.h"

#include "tests/v86/bed.h"
#include "tests/v86/run_image.h"

namespace bed {

namespace {

constexpr uint32_t MAX_NODES = 512;
constexpr uint32_t CLUSTER = 512;  // space on drive C: is counted in clusters of this size
// File contents that the program writes live here (the bed's machine has 64 MB).
constexpr uint32_t HEAP_START = 0x1000000, HEAP_END = 0x3F00000;

Node nodes[MAX_NODES];
uint32_t node_count = 0;
uint32_t heap_next = HEAP_START;

bool equal(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

void copy_text(char* to, const char* from, uint32_t size) {
  uint32_t i = 0;
  for (; i + 1 < size && from[i] != 0; ++i) to[i] = from[i];
  to[i] = 0;
}

bool is_separator(uint8_t c) { return c == '\\' || c == '/'; }

bool is_wildcard(uint8_t c) { return c == '?' || c == '*'; }

bool is_name_character(uint8_t c) {
  if (c < 0x20) return false;
  for (const char* bad = "\"+,/:;<=>[\\]|"; *bad != 0; ++bad) {
    if (c == static_cast<uint8_t>(*bad)) return false;
  }
  return true;
}

uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 0x20) : c; }

uint32_t clusters(uint32_t bytes) { return (bytes + CLUSTER - 1) / CLUSTER; }

uint32_t clusters_used_on_c(const Node* except) {
  uint32_t used = 0;
  for (uint32_t i = 0; i < node_count; ++i) {
    const Node& n = nodes[i];
    if (n.present && &n != except && n.path[0] == 'C') used += clusters(n.size);
  }
  return used;
}

uint8_t* heap_take(uint32_t bytes) {
  if (bytes > HEAP_END - heap_next) return nullptr;
  uint8_t* block = reinterpret_cast<uint8_t*>(heap_next);
  heap_next += (bytes + 15) & ~15u;
  return block;
}

}  // namespace

void load_file_set() {
  const RunImage& image = run_image();
  const FileRecord* records = reinterpret_cast<const FileRecord*>(run_image_bytes(image.files_offset));
  for (uint32_t i = 0; i < image.file_count; ++i) {
    const FileRecord& record = records[i];
    Node* node = add_node(reinterpret_cast<const char*>(run_image_bytes(record.path_offset)),
                          static_cast<uint8_t>(record.attribute));
    node->date = static_cast<uint16_t>(record.date);
    node->time = static_cast<uint16_t>(record.time);
    // Contents stay in the run image until the program writes to them.
    node->data = const_cast<uint8_t*>(run_image_bytes(record.data_offset));
    node->size = record.size;
    node->capacity = 0;
  }
}

uint16_t full_path(const uint8_t* dos_path, char* out, bool wildcards) {
  constexpr uint16_t PATH_NOT_FOUND = 3;
  const uint8_t* p = dos_path;
  char drive = 'C';
  if (p[0] != 0 && p[1] == ':') {
    drive = static_cast<char>(upper(p[0]));
    if (drive != 'C' && drive != 'D') return 15;  // invalid drive
    p += 2;
  }
  uint32_t length = 0;
  out[length++] = drive;
  out[length++] = ':';
  while (is_separator(*p)) ++p;
  while (*p != 0) {
    const uint8_t* name = p;
    const uint8_t* name_end = p;
    while (*name_end != 0 && !is_separator(*name_end)) ++name_end;
    p = name_end;
    while (is_separator(*p)) ++p;
    const bool last = *p == 0;
    const uint32_t name_length = static_cast<uint32_t>(name_end - name);
    if (name_length == 1 && name[0] == '.') continue;
    if (name_length == 2 && name[0] == '.' && name[1] == '.') {
      if (length == 2) return PATH_NOT_FOUND;
      while (out[--length] != '\\') {
      }
      continue;
    }
    // One name, cut to eight characters and an extension of three.
    if (length + 14 > PATH_SIZE) return PATH_NOT_FOUND;
    out[length++] = '\\';
    uint32_t part = 0, limit = 8;
    for (const uint8_t* c = name; c < name_end; ++c) {
      if (*c == '.') {
        if (limit == 3) return PATH_NOT_FOUND;
        out[length++] = '.';
        part = 0;
        limit = 3;
        continue;
      }
      if (!is_name_character(*c) || (is_wildcard(*c) && !(wildcards && last))) return PATH_NOT_FOUND;
      if (part++ < limit) out[length++] = static_cast<char>(upper(*c));
    }
    if (out[length - 1] == '.') --length;
  }
  if (length == 2) out[length++] = '\\';  // the root itself
  out[length] = 0;
  return 0;
}

Node* find_node(const char* path) {
  for (uint32_t i = 0; i < node_count; ++i) {
    if (nodes[i].present && equal(nodes[i].path, path)) return &nodes[i];
  }
  return nullptr;
}

bool parent_exists(const char* path) {
  char parent[PATH_SIZE];
  copy_text(parent, path, PATH_SIZE);
  uint32_t cut = 0;
  for (uint32_t i = 0; parent[i] != 0; ++i) {
    if (parent[i] == '\\') cut = i;
  }
  if (cut <= 2) return true;  // the root
  parent[cut] = 0;
  const Node* directory = find_node(parent);
  return directory != nullptr && (directory->attribute & ATTRIBUTE_DIRECTORY);
}

Node* add_node(const char* path, uint8_t attribute) {
  if (node_count == MAX_NODES) return nullptr;
  Node& node = nodes[node_count++];
  copy_text(node.path, path, PATH_SIZE);
  node.attribute = attribute;
  node.date = CLOCK_DATE;
  node.time = CLOCK_TIME;
  node.size = node.capacity = 0;
  node.data = nullptr;
  node.present = true;
  return &node;
}

void remove_node(Node& node) { node.present = false; }

uint32_t grow_node(Node& node, uint32_t size) {
  if (node.path[0] == 'C' && run_image().disk_limit != 0) {
    const uint32_t total = run_image().disk_limit / CLUSTER, used = clusters_used_on_c(&node);
    const uint32_t free_clusters = total > used ? total - used : 0;
    if (clusters(size) > free_clusters) size = free_clusters * CLUSTER;
  }
  if (size > node.capacity) {
    uint32_t capacity = node.capacity < 4096 ? 4096 : node.capacity;
    while (capacity < size) capacity *= 2;
    uint8_t* data = heap_take(capacity);
    if (data == nullptr) return node.size;
    memcpy(data, node.data, node.size);
    node.data = data;
    node.capacity = capacity;
  }
  return size;
}

bool contents_in_run_image(const Node& node) {
  const uint32_t address = reinterpret_cast<uint32_t>(node.data);
  return address >= RUN_IMAGE_ADDRESS && address < HEAP_START;
}

Node* node_at(uint32_t index) { return index < node_count ? &nodes[index] : nullptr; }

}  // namespace bed
