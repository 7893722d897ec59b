#include "sfx/output_path.h"

#include "sfx/archive_path_rule.h"
#include "sfx/console.h"
#include "sfx/context.h"
#include "sfx/exit_level.h"
#include "sfx/extraction.h"

namespace sfx {

const char UNSAFE_NAME[] = "Unsafe name, not extracted: ";

namespace {

// A DOS name has at most 12 characters; the 13th byte of the field is for
// its zero, so a field without one yields its first 12 bytes.
constexpr uint16_t NAME_LIMIT = ENTRY_NAME_SIZE - 1;

// Appends `text` (up to `limit` bytes or its zero) at path[length]; false when
// the path would not fit.
bool append(char* path, uint16_t& length, const char* text, uint16_t limit) {
  for (uint16_t i = 0; i < limit && text[i] != 0; ++i) {
    if (length >= OUTPUT_PATH_SIZE - 1) return false;
    path[length++] = text[i];
  }
  path[length] = 0;
  return true;
}

}  // namespace

void refuse_entry(const char* reason, const char* part) {
  console_write(reason);
  console_write_line(part);
  raise_exit_level(EXIT_ENTRY_FAILED);
}

const char* build_output_path(const char* destination, char* path) {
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
    return nullptr;
  }
  if (judge_archive_path(path + part_start, path + name_start) != PATH_SAFE) {
    refuse_entry(UNSAFE_NAME, path + part_start);
    return nullptr;
  }
  return path + part_start;
}

}  // namespace sfx
