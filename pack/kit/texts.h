// Texts a kit stores: code page 437 from and to UTF-8 for terminals and
// other archive formats, and comments in the form the extractor shows.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "pack/kit/code_pages.h"

namespace pack {

// Text between the encoding of a modern machine (UTF-8) and code page 437,
// the character set of a DOS screen, in which comments are stored.

struct Cp437Text {
  std::string bytes;
  std::vector<std::string> errors;  // empty on success; each names its line and column
  // Each character put in another's place, once, in the order met:
  // "\u2014 by -" (in UTF-8).
  std::vector<std::string> replaced;
};

// Text in code page 437: ASCII stays as it is, every other character
// becomes the byte that shows it on a DOS screen, or, when code page 437
// lacks it, its usual stand-in ("(c)" for the copyright sign, '-' for the
// dashes, "..." for the ellipsis, the letter alone for an accented one),
// noted in `replaced`. Every character with neither is an error of its own.
// A byte-order mark decides the encoding (UTF-8, UTF-16 little- or
// big-endian) and is dropped; without one the text is in `code_page`, or
// in UTF-8 when that is null. Bytes that are no text in their encoding are
// one more error and end the conversion for UTF-8 and UTF-16, since the
// rest of such a file is none either; in a code page a byte that is no
// character is an error of its own.
Cp437Text cp437_from_text(std::string_view text, const CodePage* code_page);

// cp437_from_text of UTF-8 text.
Cp437Text cp437_from_utf8(std::string_view utf8);

// Whether `text` starts with a byte-order mark of UTF-8 or UTF-16.
bool has_byte_order_mark(std::string_view text);

// Appends the \xNN form of a byte that may not reach a terminal as it is.
void append_escaped_byte(std::string& text, uint8_t byte);

// Stored text as UTF-8 for a terminal: CR, LF and TAB stay, every other
// control byte and DEL are shown as \xNN (so that a kit cannot drive the
// terminal), bytes from 0x80 as the characters a DOS screen shows for them.
std::string utf8_for_terminal(std::string_view cp437);

// Stored text in UTF-8 for another archive format: bytes from 0x80 as the
// characters a DOS screen shows for them, every other byte as it is.
std::string utf8_of_cp437(std::string_view cp437);

// Comment files as the extractor shows them: lines ended by CR LF.

// Every line end (LF, CR LF or a lone CR) becomes CR LF; one line end at the
// very end is dropped, since the extractor writes a line end after a comment.
std::string dos_comment_text(std::string_view text);

// The rows such a text fills on an 80-column DOS screen, a longer line
// wrapping onto the next.
size_t screen_rows(std::string_view dos_text);

}  // namespace pack
