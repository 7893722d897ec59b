#include "sfx/file_access.h"

#include "dos/services.h"
#include "sfx/console.h"
#include "sfx/exit_level.h"

namespace sfx {

namespace {

// DOS error codes below this value on an open or create mean the file could
// not be had; higher ones are reported as DOS errors.
constexpr uint16_t FIRST_REPORTED_OPEN_ERROR = 6;

}  // namespace

uint16_t check_open_result(bool failed, uint16_t value, dos::FarPtr<const char> name) {
  if (!failed) return value;
  if (value < FIRST_REPORTED_OPEN_ERROR) {
    console_write("Could not open ");
    console_write_far(name);
    console_write(LINE_END);
    raise_exit_level(EXIT_ENTRY_FAILED);
  } else {
    report_dos_error(value);
  }
  return OPEN_FAILED;
}

uint16_t open_for_reading(dos::FarPtr<const char> name) {
  const dos::Result opened = dos::open_file(name, 0);
  return check_open_result(opened.failed, opened.value, name);
}

uint16_t read_reported(uint16_t handle, dos::FarPtr<uint8_t> buffer, uint16_t count) {
  const dos::Result got = dos::read_file(handle, buffer, count);
  if (!got.failed) return got.value;
  report_dos_error(got.value);
  return READ_FAILED;
}

}  // namespace sfx
