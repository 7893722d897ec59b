#include "dos/dos_name.h"

namespace dos {

namespace {

constexpr uint8_t BASE_LIMIT = 8;
constexpr uint8_t EXTENSION_LIMIT = 3;

bool is_name_character(char c) {
  if (static_cast<uint8_t>(c) < 0x20) return false;
  for (const char* p = REFUSED_PUNCTUATION; *p != 0; ++p) {
    if (*p == c) return false;
  }
  return true;
}

}  // namespace

NameKind dos_name_form(const char* component, uint16_t length, char* form) {
  uint8_t written = 0;
  uint8_t limit = BASE_LIMIT;  // where the base, then the extension ends
  uint8_t dots = 0;
  bool named = false;  // holds more than blanks and dots
  for (uint16_t i = 0; i < length; ++i) {
    char c = component[i];
    if (c == ' ') continue;
    if (c == '.') {
      if (dots++ == 0) {
        form[written++] = '.';
        limit = static_cast<uint8_t>(written + EXTENSION_LIMIT);
      }
      continue;
    }
    if (!is_name_character(c)) return NAME_BAD_CHARACTER;
    named = true;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    if (written < limit) form[written++] = c;
  }
  if (!named) return dots != 0 ? NAME_DOTS : NAME_EMPTY;
  if (dots > 1) return NAME_EXTRA_DOT;
  // A dot with no extension after it is not kept.
  if (form[written - 1] == '.') --written;
  form[written] = 0;
  return form[0] == '.' ? NAME_NO_BASE : NAME_VALID;
}

}  // namespace dos
