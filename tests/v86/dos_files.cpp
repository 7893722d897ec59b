// Files, directories and handles over the in-memory file set.
#include "dos/dos_errors.h"
#include "tests/v86/dos_services.h"
#include "tests/v86/file_set.h"
#include "tests/v86/run_image.h"

namespace bed {

namespace {

enum Device : uint8_t { NO_DEVICE, STANDARD_INPUT, STANDARD_OUTPUT, CONSOLE, NULL_DEVICE, DRIVER_DEVICE };
enum Access : uint8_t { READ = 0, WRITE = 1, READ_WRITE = 2 };

struct OpenFile {
  bool open;
  Device device;
  Node* node;
  uint32_t position;
  uint8_t access;
};

constexpr uint16_t HANDLES = 20;
OpenFile handles[HANDLES] = {
    {true, STANDARD_INPUT, nullptr, 0, READ},  {true, STANDARD_OUTPUT, nullptr, 0, WRITE},
    {true, CONSOLE, nullptr, 0, READ_WRITE},    {true, NULL_DEVICE, nullptr, 0, READ_WRITE},
    {true, NULL_DEVICE, nullptr, 0, WRITE},
};

uint32_t keys_used = 0;
uint32_t driver_written = 0;

// The device a memory manager's driver installs: DOS opens it for this name
// with any extension in every directory, and find-first finds it.
constexpr char DRIVER_NAME[] = "EMMXXXX0";
constexpr uint8_t ATTRIBUTE_DEVICE = 0x40;
constexpr uint16_t DEVICE_INFO_DRIVER = 0x80C0;  // device, not at its end, takes IOCTL
uint16_t dta_segment = 0, dta_offset = 0;

constexpr uint16_t DEVICE_INFO_CONSOLE = 0x80D3;  // device, console in and out, special
constexpr uint16_t DEVICE_INFO_NUL = 0x8084;
constexpr uint16_t DEVICE_INFO_DRIVE_C = 0x0002;  // a file on drive C: (D: is 3)

const char* last_name(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != 0; ++p) {
    if (*p == '\\') name = p + 1;
  }
  return name;
}

// Whether the last name of a full path, extension aside, is the driver's.
bool names_driver(const char* path) {
  const char* name = last_name(path);
  uint32_t i = 0;
  for (; DRIVER_NAME[i] != 0; ++i) {
    if (name[i] != DRIVER_NAME[i]) return false;
  }
  return name[i] == 0 || name[i] == '.';
}

uint8_t* ds_dx(const Frame& f) { return linear(f.ds, f.edx); }

OpenFile* handle_of(const Frame& f) {
  const uint16_t h = static_cast<uint16_t>(f.ebx);
  return h < HANDLES && handles[h].open ? &handles[h] : nullptr;
}

bool open_handle(Frame& f, Node* node, uint8_t access, Device device = NO_DEVICE) {
  for (uint16_t h = 0; h < HANDLES; ++h) {
    if (!handles[h].open) {
      handles[h] = {true, device, node, 0, access};
      succeed(f, h);
      return true;
    }
  }
  fail(f, dos::ERROR_TOO_MANY_OPEN_FILES);
  return false;
}

// The path in DS:DX in DOS's form, or the call failed.
bool path_argument(Frame& f, char* path) {
  const uint16_t error = full_path(ds_dx(f), path);
  if (error != 0) fail(f, error);
  return error == 0;
}

uint16_t missing(const char* path) { return parent_exists(path) ? dos::ERROR_FILE_NOT_FOUND : dos::ERROR_PATH_NOT_FOUND; }

// Function 3Ch, and 5Bh (`only_new`), which fails on an existing name.
void create(Frame& f, bool only_new) {
  char path[PATH_SIZE];
  if (!path_argument(f, path)) return;
  if (names_driver(path)) {
    if (only_new) return fail(f, dos::ERROR_FILE_EXISTS);
    open_handle(f, nullptr, READ_WRITE, DRIVER_DEVICE);
    return;
  }
  Node* node = find_node(path);
  if (node != nullptr && only_new) return fail(f, dos::ERROR_FILE_EXISTS);
  if (node != nullptr && (node->attribute & (ATTRIBUTE_DIRECTORY | ATTRIBUTE_READ_ONLY))) return fail(f, dos::ERROR_ACCESS_DENIED);
  if (node == nullptr) {
    if (!parent_exists(path)) return fail(f, dos::ERROR_PATH_NOT_FOUND);
    node = add_node(path, static_cast<uint8_t>(f.ecx) | ATTRIBUTE_ARCHIVE);
    if (node == nullptr) return fail(f, dos::ERROR_ACCESS_DENIED);  // the directory is full
  }
  node->size = 0;
  node->date = CLOCK_DATE;
  node->time = CLOCK_TIME;
  open_handle(f, node, READ_WRITE);
}

void open(Frame& f) {
  const uint8_t access = low_byte(f.eax) & 7;
  if (access > READ_WRITE) return fail(f, dos::ERROR_INVALID_ACCESS);
  char path[PATH_SIZE];
  if (!path_argument(f, path)) return;
  if (names_driver(path)) {
    open_handle(f, nullptr, access, DRIVER_DEVICE);
    return;
  }
  Node* node = find_node(path);
  if (node == nullptr) return fail(f, missing(path));
  if ((node->attribute & ATTRIBUTE_DIRECTORY) || (access != READ && (node->attribute & ATTRIBUTE_READ_ONLY)))
    return fail(f, dos::ERROR_ACCESS_DENIED);
  open_handle(f, node, access);
}

void close(Frame& f) {
  OpenFile* file = handle_of(f);
  if (file == nullptr) return fail(f, dos::ERROR_INVALID_HANDLE);
  file->open = false;
  succeed(f, 0);
}

// Standard input from a file gives the keys as bytes and then nothing; from
// the keyboard, one line as DOS's console device gives it (echoed, CR LF).
uint16_t read_standard_input(const Frame& f, uint8_t* to, uint16_t count) {
  uint16_t got = 0;
  if (!run_image().stdin_is_keyboard) {
    while (got < count && keys_left()) to[got++] = next_key(f);
    return got;
  }
  while (got < count) {
    const uint8_t key = next_key(f);
    to[got++] = key;
    record_stdout(key);
    if (key == '\r') {
      record_stdout('\n');
      if (got < count) to[got++] = '\n';
      break;
    }
  }
  return got;
}

void read(Frame& f) {
  OpenFile* file = handle_of(f);
  if (file == nullptr) return fail(f, dos::ERROR_INVALID_HANDLE);
  if (file->access == WRITE) return fail(f, dos::ERROR_ACCESS_DENIED);
  uint8_t* to = ds_dx(f);
  const uint16_t count = static_cast<uint16_t>(f.ecx);
  if (file->device == STANDARD_INPUT) return succeed(f, read_standard_input(f, to, count));
  if (file->device != NO_DEVICE) return succeed(f, 0);
  const Node& node = *file->node;
  const uint32_t left = file->position < node.size ? node.size - file->position : 0;
  const uint16_t got = static_cast<uint16_t>(left < count ? left : count);
  memcpy(to, node.data + file->position, got);
  file->position += got;
  succeed(f, got);
}

// A write of 0 bytes cuts the file at the position; a full disk takes what fits.
void write(Frame& f) {
  OpenFile* file = handle_of(f);
  if (file == nullptr) return fail(f, dos::ERROR_INVALID_HANDLE);
  if (file->access == READ) return fail(f, dos::ERROR_ACCESS_DENIED);
  const uint8_t* from = ds_dx(f);
  const uint16_t count = static_cast<uint16_t>(f.ecx);
  if (file->device == DRIVER_DEVICE) driver_written += count;
  if (file->device != NO_DEVICE) {
    for (uint16_t i = 0; i < count; ++i) {
      if (file->device == STANDARD_OUTPUT) record_stdout(from[i]);
      if (file->device == CONSOLE) record_screen(from[i]);
    }
    return succeed(f, count);
  }
  Node& node = *file->node;
  node.date = CLOCK_DATE;
  node.time = CLOCK_TIME;
  if (count == 0) {
    node.size = grow_node(node, file->position);
    return succeed(f, 0);
  }
  const uint32_t end = grow_node(node, file->position + count);
  if (end <= file->position) return succeed(f, 0);
  const uint16_t written = static_cast<uint16_t>(end - file->position);
  if (file->position > node.size) memset(node.data + node.size, 0, file->position - node.size);
  memcpy(node.data + file->position, from, written);
  file->position += written;
  if (file->position > node.size) node.size = file->position;
  succeed(f, written);
}

void seek(Frame& f) {
  OpenFile* file = handle_of(f);
  if (file == nullptr) return fail(f, dos::ERROR_INVALID_HANDLE);
  const uint8_t method = low_byte(f.eax);
  if (method > 2) return fail(f, dos::ERROR_INVALID_FUNCTION);
  const uint32_t offset = (static_cast<uint32_t>(f.ecx & 0xFFFF) << 16) | (f.edx & 0xFFFF);
  const uint32_t size = file->node != nullptr ? file->node->size : 0;
  const uint32_t base = method == 0 ? 0 : method == 1 ? file->position : size;
  file->position = file->device == NO_DEVICE ? base + offset : 0;
  set_word(f.edx, static_cast<uint16_t>(file->position >> 16));
  succeed(f, static_cast<uint16_t>(file->position));
}

void device_information(Frame& f) {
  if (low_byte(f.eax) != 0) return fail(f, dos::ERROR_INVALID_FUNCTION);
  OpenFile* file = handle_of(f);
  if (file == nullptr) return fail(f, dos::ERROR_INVALID_HANDLE);
  uint16_t info = DEVICE_INFO_NUL;
  if (file->device == NO_DEVICE) info = file->node->path[0] == 'C' ? DEVICE_INFO_DRIVE_C : DEVICE_INFO_DRIVE_C + 1;
  if (file->device == CONSOLE) info = DEVICE_INFO_CONSOLE;
  if (file->device == DRIVER_DEVICE) info = DEVICE_INFO_DRIVER;
  if (file->device == STANDARD_INPUT) info = run_image().stdin_is_keyboard ? DEVICE_INFO_CONSOLE : DEVICE_INFO_DRIVE_C;
  if (file->device == STANDARD_OUTPUT) info = run_image().stdout_is_device ? DEVICE_INFO_CONSOLE : DEVICE_INFO_DRIVE_C;
  set_word(f.edx, info);
  succeed(f, info);
}

void make_directory(Frame& f) {
  char path[PATH_SIZE];
  if (!path_argument(f, path)) return;
  if (find_node(path) != nullptr) return fail(f, dos::ERROR_ACCESS_DENIED);
  if (!parent_exists(path)) return fail(f, dos::ERROR_PATH_NOT_FOUND);
  if (add_node(path, ATTRIBUTE_DIRECTORY) == nullptr) return fail(f, dos::ERROR_ACCESS_DENIED);
  succeed(f, 0);
}

void delete_file(Frame& f) {
  char path[PATH_SIZE];
  if (!path_argument(f, path)) return;
  if (names_driver(path)) return fail(f, dos::ERROR_ACCESS_DENIED);
  Node* node = find_node(path);
  if (node == nullptr) return fail(f, missing(path));
  if (node->attribute & (ATTRIBUTE_DIRECTORY | ATTRIBUTE_READ_ONLY)) return fail(f, dos::ERROR_ACCESS_DENIED);
  for (OpenFile& file : handles) {
    if (file.open && file.node == node) file.open = false;
  }
  remove_node(*node);
  succeed(f, 0);
}

// Function 56h: DS:DX the old name, ES:DI the new one, which must be free;
// files only.
void rename(Frame& f) {
  char from[PATH_SIZE], to[PATH_SIZE];
  if (!path_argument(f, from)) return;
  const uint16_t error = full_path(linear(f.es, f.edi), to);
  if (error != 0) return fail(f, error);
  if (names_driver(from) || names_driver(to)) return fail(f, dos::ERROR_ACCESS_DENIED);
  Node* node = find_node(from);
  if (node == nullptr) return fail(f, missing(from));
  if (node->attribute & ATTRIBUTE_DIRECTORY) return fail(f, dos::ERROR_ACCESS_DENIED);
  if (find_node(to) != nullptr) return fail(f, dos::ERROR_ACCESS_DENIED);
  if (!parent_exists(to)) return fail(f, dos::ERROR_PATH_NOT_FOUND);
  memcpy(node->path, to, PATH_SIZE);
  succeed(f, 0);
}

void date_and_time(Frame& f) {
  OpenFile* file = handle_of(f);
  if (file == nullptr) return fail(f, dos::ERROR_INVALID_HANDLE);
  const uint8_t subfunction = low_byte(f.eax);
  if (subfunction > 1 || file->device != NO_DEVICE) return fail(f, dos::ERROR_INVALID_FUNCTION);
  if (subfunction == 0) {
    set_word(f.ecx, file->node->time);
    set_word(f.edx, file->node->date);
  } else {
    file->node->time = static_cast<uint16_t>(f.ecx);
    file->node->date = static_cast<uint16_t>(f.edx);
  }
  succeed(f, 0);
}

// A name in the 11 characters of a directory entry; * fills with ?.
void directory_form(const char* name, char* out) {
  memset(out, ' ', 11);
  uint32_t at = 0, end = 8;
  for (; *name != 0; ++name) {
    if (*name == '.') {
      at = 8;
      end = 11;
    } else if (*name == '*') {
      while (at < end) out[at++] = '?';
    } else if (at < end) {
      out[at++] = *name;
    }
  }
}

// Fills the disk transfer area with what find-first found.
void found(Frame& f, const Node& node, const char* name) {
  uint8_t* dta = linear(dta_segment, dta_offset);
  memset(dta, 0, 43);
  dta[21] = node.attribute;
  put_word(dta + 22, node.time);
  put_word(dta + 24, node.date);
  put_word(dta + 26, static_cast<uint16_t>(node.size));
  put_word(dta + 28, static_cast<uint16_t>(node.size >> 16));
  for (uint32_t i = 0; i < 12 && name[i] != 0; ++i) dta[30 + i] = name[i];
  succeed(f, 0);
}

// Function 4Eh: the first match in creation order.
void find_first(Frame& f) {
  constexpr uint8_t SEARCH_SPECIFIC = 0x02 | 0x04 | ATTRIBUTE_DIRECTORY;
  char pattern[PATH_SIZE];
  if (!path_argument(f, pattern)) return;
  if (!parent_exists(pattern)) return fail(f, dos::ERROR_PATH_NOT_FOUND);
  // A path that comes to the directory itself finds its "." entry.
  if (pattern[3] == 0) {
    if (low_byte(f.ecx) & ATTRIBUTE_DIRECTORY) return found(f, *find_node(pattern), ".");
    return fail(f, dos::ERROR_NO_MORE_FILES);
  }
  if (names_driver(pattern)) {
    static Node driver = {{}, ATTRIBUTE_DEVICE, CLOCK_DATE, CLOCK_TIME, 0, 0, nullptr, true};
    return found(f, driver, DRIVER_NAME);
  }
  char wanted[11], name[11];
  directory_form(last_name(pattern), wanted);
  const uint32_t directory_length = static_cast<uint32_t>(last_name(pattern) - pattern);
  for (uint32_t i = 0; Node* node = node_at(i); ++i) {
    if (!node->present || memcmp(node->path, pattern, directory_length) != 0) continue;
    const char* node_name = node->path + directory_length;
    if (last_name(node->path) != node_name) continue;
    if (node->attribute & SEARCH_SPECIFIC & ~low_byte(f.ecx)) continue;
    directory_form(node_name, name);
    bool matches = true;
    for (int c = 0; c < 11; ++c) matches = matches && (wanted[c] == '?' || wanted[c] == name[c]);
    if (matches) return found(f, *node, node_name);
  }
  fail(f, dos::ERROR_NO_MORE_FILES);
}

}  // namespace

uint32_t driver_bytes_written() { return driver_written; }

bool keys_left() { return keys_used < run_image().keys_length; }

uint8_t next_key(const Frame& f) {
  if (!keys_left()) end_abnormally("waiting-for-key", "the program waits for a key and none is left", f);
  return run_image_bytes(run_image().keys_offset)[keys_used++];
}

void set_dta(uint16_t segment, uint16_t offset) {
  dta_segment = segment;
  dta_offset = offset;
}

uint32_t current_dta() { return (static_cast<uint32_t>(dta_segment) << 16) | dta_offset; }

bool serve_file_function(Frame& f) {
  switch (high_byte(f.eax)) {
    case 0x39: make_directory(f); break;
    case 0x3C: create(f, false); break;
    case 0x5B: create(f, true); break;
    case 0x56: rename(f); break;
    case 0x3D: open(f); break;
    case 0x3E: close(f); break;
    case 0x3F: read(f); break;
    case 0x40: write(f); break;
    case 0x41: delete_file(f); break;
    case 0x42: seek(f); break;
    case 0x44: device_information(f); break;
    case 0x4E: find_first(f); break;
    case 0x57: date_and_time(f); break;
    default: return false;
  }
  return true;
}

}  // namespace bed
