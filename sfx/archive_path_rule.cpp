#include "sfx/archive_path_rule.h"

#include "dos/dos_name.h"

namespace sfx {

namespace {

// The names of DOS's devices, each ended by a zero, and a zero after the last.
constexpr char DEVICE_NAMES[] = "CON\0PRN\0AUX\0NUL\0COM1\0COM2\0COM3\0COM4\0LPT1\0LPT2\0LPT3\0CLOCK$\0";

// Besides control bytes: the bytes DOS refuses in a name, and the wildcards
// and the plus, which some DOS versions take but which must not come from an
// archive (a wildcard would make the exists test ask about another file).
constexpr auto REFUSED_CHARACTERS = dos::join_texts(dos::REFUSED_PUNCTUATION, "*+?");

// Room for a base one byte longer than any device name: a longer base is no
// device name, whatever DOS cuts it to.
constexpr uint8_t BASE_KEPT = 7;

// `base` is zero-terminated; DOS opens a device for its name whatever
// extension follows.
bool is_device_name(const char* base) {
  for (const char* device = DEVICE_NAMES; *device != 0;) {
    const char* c = base;
    while (*device != 0 && *c == *device) {
      ++c;
      ++device;
    }
    if (*device == 0 && *c == 0) return true;
    while (*device++ != 0) {
    }
  }
  return false;
}

}  // namespace

bool is_refused_character(char c) {
  if (static_cast<uint8_t>(c) < 0x20) return true;
  for (const char* refused = REFUSED_CHARACTERS.text; *refused != 0; ++refused) {
    if (*refused == c) return true;
  }
  return false;
}

// Each component as DOS reads it: blanks dropped, letters in capitals, a
// single dot at the end ignored. A component that is a plain name only
// without its blanks is refused too: a DOS that cuts `CON     X` to eight
// characters before it drops blanks reads `CON`.
PathVerdict judge_archive_path(const char* part, const char* name) {
  if (dos::is_path_separator(part[0])) return PATH_ABSOLUTE;
  char base[BASE_KEPT + 1];
  uint8_t length = 0;  // of the base, up to BASE_KEPT
  uint8_t dots = 0;
  bool blank = false;
  for (const char* c = part;; ++c) {
    char byte = *c;
    if (byte == 0 || dos::is_path_separator(byte)) {
      if (length == 0) return PATH_NO_NAME;
      if (dots > 1) return PATH_EXTRA_DOT;
      base[length] = 0;
      if (is_device_name(base)) return PATH_DEVICE;
      if (blank) return PATH_BLANK;
      if (byte == 0) return PATH_SAFE;
      if (c >= name) return PATH_SEPARATOR_IN_NAME;
      length = 0;
      dots = 0;
    } else if (byte == ' ') {
      blank = true;
    } else if (byte == '.') {
      // Nothing but dots before: ".", ".." and longer runs, or an
      // extension without a name.
      if (length == 0) return PATH_NO_NAME;
      ++dots;
    } else {
      if (is_refused_character(byte)) return PATH_BAD_CHARACTER;
      if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 0x20);
      if (dots == 0 && length < BASE_KEPT) base[length++] = byte;
    }
  }
}

}  // namespace sfx
