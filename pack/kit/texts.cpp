#include "pack/kit/texts.h"

#include <stdint.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "dos/cp437.h"

namespace pack {

namespace {

constexpr uint8_t FIRST_HIGH = 0x80;

// One UTF-8 character decoded from `text` at `at`; 0 bytes long when the
// bytes there are no valid UTF-8.
struct Decoded {
  uint32_t code_point;
  size_t length;
};

Decoded decode_utf8(std::string_view text, size_t at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  if (lead < 0x80) return {lead, 1};
  size_t length = 0;
  uint32_t code_point = 0;
  // The smallest code point that needs this many bytes. C0 80 decodes to 0, below the 0x80 of the
  // two-byte form, and is turned away as over-long.
  uint32_t lowest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code_point = lead & 0x1F, lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code_point = lead & 0x0F, lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code_point = lead & 0x07, lowest = 0x10000;
  } else {
    return {0, 0};
  }
  // Checked before the loop, so that a character cut off at the end of the text is refused and not
  // read past it.
  if (at + length > text.size()) return {0, 0};
  for (size_t next = 1; next < length; ++next) {
    const auto byte = static_cast<uint8_t>(text[at + next]);
    if ((byte & 0xC0) != 0x80) return {0, 0};
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  // Over-long forms, UTF-16 surrogates and values past Unicode are not UTF-8.
  if (code_point < lowest || (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) return {0, 0};
  return {code_point, length};
}

// The code point of every byte from 0x80, as the DOS screen shows it.
const std::array<uint32_t, 128>& high_code_points() {
  // Built by the first call; C++ makes other threads that arrive meanwhile wait until it is
  // complete.
  static const std::array<uint32_t, 128> table = [] {
    std::array<uint32_t, 128> points{};
    for (unsigned byte = FIRST_HIGH; byte <= 0xFF; ++byte) {
      const std::string_view glyph = dos::cp437_glyph(static_cast<uint8_t>(byte));
      points[byte - FIRST_HIGH] = decode_utf8(glyph, 0).code_point;
    }
    return points;
  }();
  return table;
}

// The byte that shows `code_point` on a DOS screen; false when there is none.
bool cp437_byte(uint32_t code_point, uint8_t& byte) {
  // ASCII maps to itself, control characters included, so line ends and tabs pass without a
  // search.
  if (code_point < FIRST_HIGH) {
    byte = static_cast<uint8_t>(code_point);
    return true;
  }
  const std::array<uint32_t, 128>& points = high_code_points();
  for (size_t at = 0; at < points.size(); ++at) {
    if (points[at] == code_point) {
      byte = static_cast<uint8_t>(FIRST_HIGH + at);
      return true;
    }
  }
  return false;
}

std::string position_text(size_t line, size_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// One UTF-16 character from `text` at `at`, a surrogate pair joined; 0
// bytes long when there is none.
Decoded decode_utf16(std::string_view text, size_t at, bool big_endian) {
  const auto unit = [&](size_t from) {
    const auto first = static_cast<uint8_t>(text[from]);
    const auto second = static_cast<uint8_t>(text[from + 1]);
    return static_cast<uint32_t>(big_endian ? first << 8 | second : second << 8 | first);
  };
  if (at + 2 > text.size()) return {0, 0};
  const uint32_t high = unit(at);
  if (high < 0xD800 || high > 0xDFFF) return {high, 2};
  // A pair has to begin with a high surrogate and have two more bytes after it; a low surrogate in
  // first place is refused.
  if (high > 0xDBFF || at + 4 > text.size()) return {0, 0};
  const uint32_t low = unit(at + 2);
  if (low < 0xDC00 || low > 0xDFFF) return {0, 0};
  // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is 0x1F600.
  return {0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00), 4};
}

enum class Encoding { UTF8, UTF16_LITTLE, UTF16_BIG, CODE_PAGE };

constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";
constexpr std::string_view UTF16_LITTLE_MARK = "\xFF\xFE";
constexpr std::string_view UTF16_BIG_MARK = "\xFE\xFF";

// The stand-in for a character code page 437 lacks; empty when it has none.
std::string_view stand_in_for(uint32_t code_point) {
  const std::span<const StandIn> table = stand_ins();
  // The binary search needs stand_ins() in ascending order of code_point; an entry out of order
  // might not be found.
  const auto found = std::lower_bound(table.begin(), table.end(), code_point,
                                      [](const StandIn& entry, uint32_t point) { return entry.code_point < point; });
  return found != table.end() && found->code_point == code_point ? found->cp437 : std::string_view();
}

// Checks nothing itself and relies on the caller for a valid code point. U+2014 takes the
// three-byte branch and gives E2 80 94.
std::string utf8_of(uint32_t code_point) {
  std::string utf8;
  if (code_point < 0x80) {
    utf8 += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    utf8 += static_cast<char>(0xC0 | code_point >> 6);
    utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    utf8 += static_cast<char>(0xE0 | code_point >> 12);
    utf8 += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    utf8 += static_cast<char>(0xF0 | code_point >> 18);
    utf8 += static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
    utf8 += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return utf8;
}

}  // namespace

bool has_byte_order_mark(std::string_view text) {
  return text.starts_with(UTF8_MARK) || text.starts_with(UTF16_LITTLE_MARK) || text.starts_with(UTF16_BIG_MARK);
}

Cp437Text cp437_from_text(std::string_view text, const CodePage* code_page) {
  Encoding encoding = code_page != nullptr ? Encoding::CODE_PAGE : Encoding::UTF8;
  if (text.starts_with(UTF8_MARK)) {
    encoding = Encoding::UTF8;
    text.remove_prefix(UTF8_MARK.size());
  } else if (text.starts_with(UTF16_LITTLE_MARK) || text.starts_with(UTF16_BIG_MARK)) {
    encoding = text.starts_with(UTF16_BIG_MARK) ? Encoding::UTF16_BIG : Encoding::UTF16_LITTLE;
    // Both UTF-16 marks are two bytes long, so the size of one serves for either.
    text.remove_prefix(UTF16_BIG_MARK.size());
  }
  Cp437Text result;
  result.bytes.reserve(text.size());
  std::vector<uint32_t> replaced;
  size_t line = 1;
  size_t column = 1;
  for (size_t at = 0; at < text.size();) {
    Decoded decoded{0, 0};
    switch (encoding) {
      case Encoding::UTF8: decoded = decode_utf8(text, at); break;
      case Encoding::UTF16_LITTLE: decoded = decode_utf16(text, at, false); break;
      case Encoding::UTF16_BIG: decoded = decode_utf16(text, at, true); break;
      case Encoding::CODE_PAGE: {
        const auto byte = static_cast<uint8_t>(text[at]);
        decoded = {static_cast<uint32_t>(byte < FIRST_HIGH ? byte : (*code_page->high)[byte - FIRST_HIGH]), 1};
        // A 0 in the code page's table marks a byte without a character. Byte 0 itself also
        // decodes to 0 but is valid, hence the second test.
        if (decoded.code_point == 0 && byte != 0) {
          char code[8];
          std::snprintf(code, sizeof code, "0x%02X", byte);
          result.errors.push_back(position_text(line, column) + ": the byte " + code + " is no character in " +
                                  std::string(code_page->name));
          // The loop has no step of its own, so a byte that is passed over has to be counted here
          // before going on.
          ++at, ++column;
          continue;
        }
        break;
      }
    }
    // Only the two UTF decoders give a length of 0, as a code page byte is always one long. Going
    // on would stay at the same place forever.
    if (decoded.length == 0) {
      result.errors.push_back(position_text(line, column) +
                              (encoding == Encoding::UTF8
                                   ? ": not UTF-8 (give --comment-encoding for a file in a code page: cp1252 for "
                                     "one from Windows, cp437 for one already in DOS's)"
                                   : ": not UTF-16 (a character cut short or half of a pair)"));
      return result;
    }
    uint8_t byte = 0;
    if (cp437_byte(decoded.code_point, byte)) {
      result.bytes += static_cast<char>(byte);
    } else if (const std::string_view stand_in = stand_in_for(decoded.code_point); !stand_in.empty()) {
      result.bytes += stand_in;
      if (std::find(replaced.begin(), replaced.end(), decoded.code_point) == replaced.end()) {
        replaced.push_back(decoded.code_point);
        result.replaced.push_back(utf8_of(decoded.code_point) + " by " + utf8_of_cp437(stand_in));
      }
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(decoded.code_point));
      result.errors.push_back(position_text(line, column) + ": the character " + utf8_of(decoded.code_point) +
                              " (" + code + ") is not in code page 437, which a DOS screen shows, and has no "
                              "usual stand-in");
    }
    at += decoded.length;
    // Columns count decoded characters, not bytes read or written: a three-byte dash moves the
    // column by one, and so does a CR.
    if (decoded.code_point == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return result;
}

Cp437Text cp437_from_utf8(std::string_view utf8) { return cp437_from_text(utf8, nullptr); }

void append_escaped_byte(std::string& text, uint8_t byte) {
  static constexpr char HEX[] = "0123456789abcdef";
  text += "\\x";
  // The high half comes first: 0x1B is appended as \x1b.
  text += HEX[byte >> 4];
  text += HEX[byte & 0x0F];
}

std::string utf8_for_terminal(std::string_view cp437) {
  std::string shown;
  shown.reserve(cp437.size());
  for (const char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= FIRST_HIGH) {
      shown += dos::cp437_glyph(byte);
    } else if ((byte >= 0x20 && byte < 0x7F) || c == '\r' || c == '\n' || c == '\t') {
      shown += c;
    } else {
      append_escaped_byte(shown, byte);
    }
  }
  return shown;
}

// Control bytes go through untouched here, whereas utf8_for_terminal escapes them, so the two are
// not interchangeable for output on a screen.
std::string utf8_of_cp437(std::string_view cp437) {
  std::string utf8;
  utf8.reserve(cp437.size());
  for (const char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= FIRST_HIGH) {
      utf8 += dos::cp437_glyph(byte);
    } else {
      utf8 += c;
    }
  }
  return utf8;
}

std::string dos_comment_text(std::string_view text) {
  std::string dos;
  dos.reserve(text.size() + text.size() / 16);
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\r' || c == '\n') {
      // Steps over the LF of a CR LF, so that the pair gives one line end and not two.
      if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
      dos += "\r\n";
    } else {
      dos += c;
    }
  }
  // Only one line end goes: a text of "a" and two LFs becomes "a" with two CR LFs and keeps the
  // first.
  if (dos.size() >= 2 && dos.compare(dos.size() - 2, 2, "\r\n") == 0) dos.resize(dos.size() - 2);
  return dos;
}

size_t screen_rows(std::string_view dos_text) {
  constexpr size_t SCREEN_COLUMNS = 80;
  size_t rows = 0;
  for (size_t begin = 0;;) {
    // When no line end is left, find returns npos, which min turns into the end of the text.
    const size_t end = std::min(dos_text.find("\r\n", begin), dos_text.size());
    // Rounds up, with at least one row for an empty line: 0 and 80 characters take 1 row, 81 take
    // 2.
    rows += std::max<size_t>(1, (end - begin + SCREEN_COLUMNS - 1) / SCREEN_COLUMNS);
    if (end == dos_text.size()) return rows;
    begin = end + 2;
  }
}

}  // namespace pack
