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

}  // namespace

Cp437Text cp437_from_utf8(std::string_view utf8) {
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  Cp437Text result;
  result.bytes.reserve(utf8.size());
  size_t line = 1;
  size_t column = 1;
  for (size_t at = 0; at < utf8.size();) {
    const Decoded decoded = decode_utf8(utf8, at);
    if (decoded.length == 0) {
      result.errors.push_back(position_text(line, column) +
                              ": not UTF-8 (give --comment-encoding cp437 for a file already in code page 437)");
      return result;
    }
    uint8_t byte = 0;
    if (cp437_byte(decoded.code_point, byte)) {
      result.bytes += static_cast<char>(byte);
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(decoded.code_point));
      result.errors.push_back(position_text(line, column) + ": the character " +
                              std::string(utf8.substr(at, decoded.length)) + " (" + code +
                              ") is not in code page 437, which a DOS screen shows");
    }
    at += decoded.length;
    if (decoded.code_point == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return result;
}

void append_escaped_byte(std::string& text, uint8_t byte) {
  static constexpr char HEX[] = "0123456789abcdef";
  text += "\\x";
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
      if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
      dos += "\r\n";
    } else {
      dos += c;
    }
  }
  if (dos.size() >= 2 && dos.compare(dos.size() - 2, 2, "\r\n") == 0) dos.resize(dos.size() - 2);
  return dos;
}

size_t screen_rows(std::string_view dos_text) {
  constexpr size_t SCREEN_COLUMNS = 80;
  size_t rows = 0;
  for (size_t begin = 0;;) {
    const size_t end = std::min(dos_text.find("\r\n", begin), dos_text.size());
    rows += std::max<size_t>(1, (end - begin + SCREEN_COLUMNS - 1) / SCREEN_COLUMNS);
    if (end == dos_text.size()) return rows;
    begin = end + 2;
  }
}

}  // namespace pack
