#include "pack/comment_text.h"

#include <algorithm>

namespace pack {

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
