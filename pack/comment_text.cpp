#include "pack/comment_text.h"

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

}  // namespace pack
