#include "sfx/output_path.h"

#include "sfx/console.h"
#include "sfx/context.h"
#include "sfx/extraction.h"

namespace sfx {

namespace {

// A DOS name has at most 12 characters; the 13th byte of the field is for
// its zero, so a field without one yields its first 12 bytes.
constexpr uint16_t NAME_LIMIT = ENTRY_NAME_SIZE - 1;

const char* const DEVICE_NAMES[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2",
                                    "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

bool is_separator(char c) { return c == '\\' || c == '/'; }

char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// A component DOS opens as a device: a device name, with or without an
// extension.
bool is_device_name(const char* begin, const char* end) {
  const char* base_end = begin;
  while (base_end < end && *base_end != '.') ++base_end;
  for (const char* device : DEVICE_NAMES) {
    const char* c = begin;
    const char* d = device;
    while (c < base_end && *d != 0 && to_upper(*c) == *d) {
      ++c;
      ++d;
    }
    if (c == base_end && *d == 0) return true;
  }
  return false;
}

// "..", and the longer runs of dots that some DOS versions also climb with.
bool is_parent_reference(const char* begin, const char* end) {
  if (end - begin < 2) return false;
  for (const char* c = begin; c < end; ++c) {
    if (*c != '.') return false;
  }
  return true;
}

// DOS takes these as wildcards: such a name would make the exists test ask
// about some other file.
bool is_wildcard(char c) { return c == '?' || c == '*'; }

// The part of the output path that comes from the archive (stored path and
// name) must stay inside the destination, name a file (an empty name would
// name the folder it stands in) and name no device.
bool archive_part_is_safe(const char* part, const char* name) {
  if (is_separator(part[0]) || *name == 0) return false;
  for (const char* c = part; *c != 0; ++c) {
    if (*c == ':' || is_wildcard(*c)) return false;
    if (c >= name && is_separator(*c)) return false;
  }
  const char* component = part;
  for (const char* c = part;; ++c) {
    if (*c == 0 || is_separator(*c)) {
      if (is_parent_reference(component, c) || is_device_name(component, c)) return false;
      if (*c == 0) return true;
      component = c + 1;
    }
  }
}

// Appends `text` (up to `limit` bytes or its zero) at path[length]; false when
// the path would not fit.
bool append(char* path, uint16_t& length, dos::FarPtr<const char> text, uint16_t limit) {
  for (uint16_t i = 0; i < limit && text[i] != 0; ++i) {
    if (length >= OUTPUT_PATH_SIZE - 1) return false;
    path[length++] = text[i];
  }
  path[length] = 0;
  return true;
}

void refuse_entry(const char* reason, const char* part) {
  console_write(reason);
  console_write_line(part);
  if (ctx.exit_level < EXIT_CRC_MISMATCH) ctx.exit_level = EXIT_CRC_MISMATCH;
}

}  // namespace

bool build_output_path(dos::FarPtr<const char> destination, char* path) {
  uint16_t length = 0;
  append(path, length, destination, DESTINATION_SIZE);
  const uint16_t part_start = length;
  bool fits = !opt_paths || append(path, length, ctx.stored_path, STORED_PATH_SIZE);
  const uint16_t name_start = length;
  fits = fits && append(path, length, ctx.header.name, NAME_LIMIT);
  if (!fits) {
    char name[NAME_LIMIT + 1];
    uint16_t name_length = 0;
    append(name, name_length, ctx.header.name, NAME_LIMIT);
    refuse_entry("Path too long, not extracted: ", name);
    return false;
  }
  if (!archive_part_is_safe(path + part_start, path + name_start)) {
    refuse_entry("Unsafe name, not extracted: ", path + part_start);
    return false;
  }
  return true;
}

}  // namespace sfx
