#include "sfx/extraction.h"

#include "dos/services.h"
#include "sfx/console.h"
#include "sfx/context.h"
#include "sfx/expand.h"
#include "sfx/output_path.h"

namespace sfx {

namespace {

// Attributes find-first matches: normal, read-only, hidden and system files.
constexpr uint16_t FILE_ATTRIBUTES = dos::ATTR_READ_ONLY | dos::ATTR_HIDDEN | dos::ATTR_SYSTEM;

bool method_is_supported(uint8_t method) {
  return method == METHOD_STORED || method == METHOD_LZW_RLE || method == METHOD_HUFF_WINDOW;
}

// Whether a file (not a directory) of this name exists, searched with a
// disk transfer area of its own so the caller's one is left as it was.
bool output_file_exists(const char* path) {
  uint8_t search_dta[dos::FIND_DTA_SIZE];
  dos::FarPtr<uint8_t> previous_dta = dos::get_dta();
  dos::set_dta(search_dta);
  const dos::Result found = dos::find_first(path, FILE_ATTRIBUTES);
  dos::set_dta(previous_dta);
  return !found.failed;
}

// Makes every directory named before a backslash of the path, in order.
// Failures are expected (directories that exist, a drive prefix) and ignored.
void make_parent_directories(const char* path) {
  char prefix[OUTPUT_PATH_SIZE];
  uint16_t i = 0;
  for (; path[i] != 0; ++i) {
    if (path[i] == '\\') {
      prefix[i] = 0;
      dos::make_directory(prefix);
    }
    prefix[i] = path[i];
  }
}

}  // namespace

uint16_t create_output_file(const char* path) {
  dos::Result created = dos::create_file(path, dos::ATTR_NORMAL);
  if (created.failed && created.value == dos::ERROR_PATH_NOT_FOUND) {
    make_parent_directories(path);
    created = dos::create_file(path, dos::ATTR_NORMAL);
  }
  return check_open_result(created.failed, created.value, path);
}

void extract_entry(dos::FarPtr<const char> destination) {
  if (!method_is_supported(ctx.header.method)) {
    console_write("compression type ");
    console_write_decimal(ctx.header.method);
    console_write_line(" not supported.");
    return;
  }
  char output_path[OUTPUT_PATH_SIZE];
  if (!build_output_path(destination, output_path)) return;
  if (output_file_exists(output_path) && !opt_overwrite) {
    console_write(output_path);
    console_write(" exists.  Overwrite it?");
    if (!ask_yes_no()) return;
  }
  ctx.output_handle = create_output_file(output_path);
  if (ctx.output_handle == OPEN_FAILED) return;
  console_write("Expanding ");
  console_write(output_path);
  const uint8_t expanded = expand_entry_data();
  dos::set_file_date_time(ctx.output_handle, le16(ctx.header.date), le16(ctx.header.time));
  dos::close_file(ctx.output_handle);
  if (!expanded) dos::delete_file(output_path);
}

}  // namespace sfx
