#include "sfx/extraction.h"

#include "dos/dos_name.h"
#include "dos/services.h"
#include "sfx/console.h"
#include "sfx/context.h"
#include "sfx/expand.h"
#include "sfx/file_access.h"
#include "sfx/output_path.h"

namespace sfx {

namespace {

// Attributes find-first matches: normal, read-only, hidden and system files.
constexpr uint16_t FILE_ATTRIBUTES = dos::ATTR_READ_ONLY | dos::ATTR_HIDDEN | dos::ATTR_SYSTEM;

// The new data of an existing file goes to a temporary in the file's folder,
// which takes the file's name only once the data passed its CRC.
constexpr char TEMPORARY_NAME[] = "MELDOR$0.$$$";
constexpr uint16_t TEMPORARY_DIGIT = 7;  // counts up while the name is taken
constexpr uint16_t TEMPORARY_PATH_SIZE = OUTPUT_PATH_SIZE + sizeof(TEMPORARY_NAME);

constexpr char TESTING[] = "Testing ";

// What existing_attribute() gives for a name that nothing holds.
constexpr uint8_t NOTHING_THERE = 0xFF;

bool method_is_supported(uint8_t method) {
  return method == METHOD_STORED || method == METHOD_LZW_RLE || method == METHOD_HUFF_WINDOW;
}

// The attribute byte of the file (not directory) of this name, or
// NOTHING_THERE. The search fills the default disk transfer area in the
// PSP, over the command tail, which was read at the start.
uint8_t existing_attribute(const char* path) {
  if (dos::find_first(path, FILE_ATTRIBUTES).failed) return NOTHING_THERE;
  return dos::far_pointer(dos::get_psp(), dos::PSP_DEFAULT_DTA)[dos::DTA_ATTRIBUTE];
}

bool is_device(uint16_t handle) {
  const dos::Result info = dos::get_device_information(handle);
  return !info.failed && (info.value & dos::DEVICE_IS_DEVICE) != 0;
}

// Creates the temporary in the folder of `path`, the first of MELDOR$0.$$$
// to MELDOR$9.$$$ that does not exist, so that no file is ever written
// over (an entry of that name included). The handle, or OPEN_FAILED,
// reported under the name `path`.
uint16_t create_temporary(const char* path, char* temporary) {
  const char* const path_shown = path;
  char* name = temporary;
  for (char* to = temporary; (*to = *path) != 0; ++to, ++path) {
    if (dos::is_path_separator(*path) || *path == ':') name = to + 1;
  }
  for (const char* from = TEMPORARY_NAME; (*name++ = *from++) != 0;) {
  }
  // `name` stands past the zero now.
  char& digit = *(name - (sizeof(TEMPORARY_NAME) - TEMPORARY_DIGIT));
  dos::Result created;
  do {
    created = dos::create_new_file(temporary, dos::ATTR_NORMAL);
  } while (created.failed && created.value == dos::ERROR_FILE_EXISTS && ++digit <= '9');
  // Ten names taken: the file cannot be replaced, as when it is read-only.
  if (created.failed && created.value == dos::ERROR_FILE_EXISTS) created.value = dos::ERROR_ACCESS_DENIED;
  return check_open_result(created.failed, created.value, path_shown);
}

// Makes every directory named before a backslash of the path, in order, by
// cutting the path there for the request. Failures are expected
// (directories that exist, a drive prefix) and ignored.
void make_parent_directories(char* path) {
  for (char* c = path; *c != 0; ++c) {
    if (*c == '\\') {
      *c = 0;
      dos::make_directory(path);
      *c = '\\';
    }
  }
}

}  // namespace

uint16_t create_output_file(char* path) {
  dos::Result created = dos::create_file(path, dos::ATTR_NORMAL);
  if (created.failed && created.value == dos::ERROR_PATH_NOT_FOUND) {
    make_parent_directories(path);
    created = dos::create_file(path, dos::ATTR_NORMAL);
  }
  return check_open_result(created.failed, created.value, path);
}

void extract_entry(const char* destination) {
  if (!method_is_supported(ctx.header.method)) {
    // A test names every entry on its line: here the name as stored, up to
    // the 12 bytes a path takes of it (the field's last byte is for its
    // zero, which a damaged header may lack; nothing reads the header after
    // this).
    if (opt_test) {
      console_write(TESTING);
      ctx.header.name[ENTRY_NAME_SIZE - 1] = 0;
      console_write(ctx.header.name);
      dos::write_char(' ');
    }
    console_write("compression type ");
    console_write_decimal(ctx.header.method);
    console_write_line(" not supported.");
    return;
  }
  char output_path[OUTPUT_PATH_SIZE];
  const char* archive_part = build_output_path(destination, output_path);
  if (archive_part == nullptr) return;
  char temporary[TEMPORARY_PATH_SIZE];
  char* target = output_path;
  // A device that find-first finds (drivers install them under any name)
  // is never offered for overwriting; one it does not find is refused once
  // its handle shows it.
  const uint8_t existing = existing_attribute(output_path);
  if (existing != NOTHING_THERE && (existing & dos::ATTR_DEVICE)) {
    refuse_entry(UNSAFE_NAME, archive_part);
    return;
  }
  // A test expands the data as extraction does and writes it nowhere: no
  // question, no file, no folder.
  if (opt_test) {
    console_write(TESTING);
    console_write(archive_part);
    expand_entry_data();
    return;
  }
  if (existing != NOTHING_THERE) {
    if (!opt_overwrite) {
      console_write(output_path);
      console_write(" exists.  Overwrite it?");
      if (!ask_yes_no()) return;
    }
    // DOS creates no file over a read-only one.
    if (existing & dos::ATTR_READ_ONLY) {
      check_open_result(true, dos::ERROR_ACCESS_DENIED, output_path);
      return;
    }
    target = temporary;
    ctx.output_handle = create_temporary(output_path, temporary);
  } else {
    ctx.output_handle = create_output_file(output_path);
  }
  if (ctx.output_handle == OPEN_FAILED) return;
  if (is_device(ctx.output_handle)) {
    dos::close_file(ctx.output_handle);
    refuse_entry(UNSAFE_NAME, archive_part);
    return;
  }
  console_write("Expanding ");
  console_write(output_path);
  const uint8_t expanded = expand_entry_data();
  dos::set_file_date_time(ctx.output_handle, le16(ctx.header.date), le16(ctx.header.time));
  dos::close_file(ctx.output_handle);
  if (!expanded) {
    dos::delete_file(target);
    return;
  }
  if (target == output_path) return;
  const dos::Result deleted = dos::delete_file(output_path);
  if (deleted.failed) {
    report_dos_error(deleted.value);
    dos::delete_file(target);
    return;
  }
  // Should the rename fail, the new data stays under the temporary's name:
  // the old file is gone by then.
  const dos::Result renamed = dos::rename_file(target, output_path);
  if (renamed.failed) report_dos_error(renamed.value);
}

}  // namespace sfx
