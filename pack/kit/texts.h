// Texts a kit stores: code page 437 from and to UTF-8 for terminals and
// other archive formats, and comments in the form the extractor shows.
#pragma once

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace pack {

// Text between the encoding of a modern machine (UTF-8) and code page 437,
// the character set of a DOS screen, in which comments are stored.

struct Cp437Text {
  std::string bytes;
  std::vector<std::string> errors;  // empty on success; each names its line and column
};

// UTF-8 text in code page 437: ASCII stays as it is, every other character
// becomes the byte that shows it on a DOS screen. A byte-order mark at the
// start is dropped. Every character that code page 437 lacks is an error of
// its own; bytes that are not UTF-8 are one more and end the conversion,
// since the rest of such a file is no UTF-8 either.
Cp437Text cp437_from_utf8(std::string_view utf8);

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
