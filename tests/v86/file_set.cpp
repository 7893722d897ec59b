#include "tests/v86/file_set.h"

#include "dos/dos_errors.h"
#include "dos/dos_name.h"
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

uint32_t text_length(const char* text) {
  uint32_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// The length of `path` without its last name (not below the root's "C:").
uint32_t parent_length(const char* path, uint32_t length) {
  while (length > 2 && path[--length] != '\\') {
  }
  return length;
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

uint16_t full_path(const uint8_t* dos_path, char* out) {
  const char* p = reinterpret_cast<const char*>(dos_path);
  // A path that starts with a blank, or is empty, names nothing.
  if (p[0] == 0 || p[0] == ' ') return dos::ERROR_FILE_NOT_FOUND;
  char drive = 'C';
  if (p[1] == ':') {
    drive = static_cast<char>(upper(static_cast<uint8_t>(p[0])));
    if (drive != 'C' && drive != 'D') return dos::ERROR_INVALID_DRIVE;
    p += 2;
  }
  if (text_length(p) > PATH_LIMIT) return dos::ERROR_PATH_NOT_FOUND;
  out[0] = drive;
  out[1] = ':';
  uint32_t length = 2;  // the path so far, without the backslash of the root
  for (;;) {
    const char* end = p;
    while (*end != 0 && !dos::is_path_separator(*end)) ++end;
    const bool last = *end == 0;
    char form[dos::NAME_FORM_SIZE];
    switch (dos::dos_name_form(p, static_cast<uint16_t>(end - p), form)) {
      case dos::NAME_EMPTY:
        break;
      case dos::NAME_DOTS: {
        // Each dot after the first climbs a level; the root has none to climb.
        uint32_t dots = 0;
        for (const char* c = p; c < end; ++c) dots += *c == '.';
        while (--dots > 0) length = parent_length(out, length);
        break;
      }
      case dos::NAME_EXTRA_DOT:
        return last ? dos::ERROR_FILE_NOT_FOUND : dos::ERROR_PATH_NOT_FOUND;
      case dos::NAME_BAD_CHARACTER:
        return dos::ERROR_PATH_NOT_FOUND;
      case dos::NAME_VALID:
      case dos::NAME_NO_BASE:
        if (length - 2 + text_length(form) > PATH_LIMIT) return dos::ERROR_PATH_NOT_FOUND;
        out[length++] = '\\';
        copy_text(out + length, form, dos::NAME_FORM_SIZE);
        length += text_length(form);
        break;
    }
    if (last) break;
    p = end + 1;
  }
  if (length == 2) out[length++] = '\\';  // the root itself
  out[length] = 0;
  return 0;
}

Node* find_node(const char* path) {
  // The root of either drive: a directory that is always there.
  static Node root = {"", ATTRIBUTE_DIRECTORY, CLOCK_DATE, CLOCK_TIME, 0, 0, nullptr, true};
  if (path[3] == 0) return &root;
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
