// How DOS takes one component of a path name, the text between two
// separators: blanks are dropped, letters put in capitals, the name cut to
// 8 characters and the extension to 3. Pure and freestanding: the host's
// DOS layer forms names with it, the kit builder judges its inputs' names by
// it, and the V86 test bed forms names as both do. The extractor does not
// call it: the DOS it runs on forms the names it opens.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace dos {

constexpr uint16_t NAME_FORM_SIZE = 13;  // 8 + dot + 3 + zero

enum NameKind : uint8_t {
  NAME_VALID,          // the form is the name as DOS keeps it in a directory
  NAME_NO_BASE,        // an extension with nothing before its dot: the form is ".EXT"
  NAME_EMPTY,          // nothing, or nothing but blanks
  NAME_DOTS,           // only dots (and blanks): "." the directory itself, ".." its parent, each more dot a level more
  NAME_EXTRA_DOT,      // a dot after the extension's ("A.B.C", "A..")
  NAME_BAD_CHARACTER,  // a byte DOS refuses in a name
};

// Separators between components: DOS takes the slash as the backslash.
inline bool is_path_separator(char c) { return c == '\\' || c == '/'; }

// The printable bytes DOS refuses in a name, zero-terminated; it refuses
// control bytes too and takes every other byte, the wildcards included (a
// create takes them literally).
inline constexpr char REFUSED_PUNCTUATION[] = "\",:;<=>[]|\x7F";

// Two zero-terminated texts joined at compile time, for a list that adds
// bytes to another.
template <size_t FIRST, size_t SECOND>
struct JoinedText {
  char text[FIRST + SECOND - 1];
};
template <size_t FIRST, size_t SECOND>
constexpr JoinedText<FIRST, SECOND> join_texts(const char (&first)[FIRST], const char (&second)[SECOND]) {
  JoinedText<FIRST, SECOND> joined{};
  for (size_t at = 0; at + 1 < FIRST; ++at) joined.text[at] = first[at];
  for (size_t at = 0; at < SECOND; ++at) joined.text[FIRST - 1 + at] = second[at];
  return joined;
}

// The kind of the `length` bytes at `component` (no separator among them),
// and for NAME_VALID and NAME_NO_BASE their form, zero-terminated, in
// `form` (NAME_FORM_SIZE bytes). A single dot at the end, with no extension
// after it, is dropped.
NameKind dos_name_form(const char* component, uint16_t length, char* form);

}  // namespace dos
