/*
 * Checks and normalises DOS names and paths. Text is put in capitals first, because
 * dos_name_problem refuses small letters; dos_path_from_text does this itself, then walks the path
 * component by component and has each one judged. Problems come back as text for the user, with an
 * empty string meaning success.
 */
#include "pack/kit/dos_names.h"

#include <algorithm>

#include "dos/dos_name.h"
#include "sfx/archive_path_rule.h"

namespace pack {

namespace {

constexpr size_t MAX_BASE_LENGTH = 8;
constexpr size_t MAX_EXTENSION_LENGTH = 3;

// The whole UTF-8 sequence that starts at `at`, so that a refused letter
// such as 'ü' shows as itself and not as half of it.
std::string_view character_at(std::string_view name, size_t at) {
  // A byte from 0xC0 starts a longer sequence, and the bytes 0x80 to 0xBF after it belong to it:
  // 'ü' (C3 BC) gives two bytes. Any other byte stands alone.
  size_t end = at + 1;
  if (static_cast<unsigned char>(name[at]) >= 0xC0) {
    while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
  }
  return name.substr(at, end - at);
}

// A kit's names keep to the printable ASCII that the extractor takes from
// an archive, in capitals; the dot and the separators divide names.
bool is_name_char(char c) {
  const auto byte = static_cast<uint8_t>(c);
  if (byte <= ' ' || byte >= 0x7F || (c >= 'a' && c <= 'z')) return false;
  return c != '.' && !dos::is_path_separator(c) && !sfx::is_refused_character(c);
}

}  // namespace

std::string dos_upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string archive_name_key(std::string_view name) {
  std::string key = dos_upper(name);
  for (char& c : key) {
    if (c == '/') c = '\\';
  }
  return key;
}

std::string dos_name_problem(std::string_view name) {
  if (name.empty()) return "empty name";
  // Without a dot, `dot` is npos and the whole name is the base. "A.B.C" splits into "A" and
  // "B.C", and the dot left in the extension gives it away. "." and ".." fail for their empty
  // base.
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty()) return "no name before the dot";
  // Lengths are in bytes and are tested before the characters, so five letters 'ü' (10 bytes) are
  // reported as too long, not as a character that is not allowed.
  if (base.size() > MAX_BASE_LENGTH) return "more than 8 characters before the dot";
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot + 1);
    if (extension.empty()) return "nothing after the dot";
    if (extension.find('.') != std::string_view::npos) return "more than one dot";
    if (extension.size() > MAX_EXTENSION_LENGTH) return "more than 3 characters after the dot";
  }
  for (size_t at = 0; at < name.size(); ++at) {
    const char c = name[at];
    if (c != '.' && !is_name_char(c)) return "character '" + std::string(character_at(name, at)) + "' not allowed";
  }
  // A string_view need not end in a zero byte, and judge_archive_path takes C strings, hence the
  // copy.
  const std::string text(name);
  if (sfx::judge_archive_path(text.c_str(), text.c_str()) == sfx::PATH_DEVICE) return "a DOS device name";
  return {};
}

DosPathText dos_path_from_text(std::string_view text, bool absolute_allowed) {
  std::string path = dos_upper(text);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  size_t at = 0;
  if (path.size() >= 2 && path[1] == ':') {
    if (!absolute_allowed) return {{}, "a drive has no place here"};
    if (path[0] < 'A' || path[0] > 'Z') return {{}, std::string(1, path[0]).append(": is no drive")};
    at = 2;
  }
  if (at < path.size() && path[at] == '\\') {
    if (!absolute_allowed) return {{}, "starts at the root; give a path below the package's root"};
    ++at;
  }
  // Where the components begin: 3 for "C:\GAME", 0 for "GAMES". The size test below keeps the '\'
  // of a bare "C:\", which is the root and not a trailing separator, and the loop then accepts it
  // without any component.
  const size_t root_end = at;
  if (path.size() > at && path.back() == '\\') path.pop_back();
  // A '\' left at the end after the one dropped ends an empty component.
  while (at < path.size() || (at == path.size() && at > root_end)) {
    const size_t end = std::min(path.find('\\', at), path.size());
    const std::string component = path.substr(at, end - at);
    if (component.empty()) return {{}, "two '\\' in a row"};
    if (const std::string why = dos_name_problem(component); !why.empty()) {
      return {{}, std::string(component).append(" is not a DOS name (").append(why).append(")")};
    }
    // After the last component this lands one past the size, which ends the loop. For "A\\" one
    // '\' was dropped, so `at` equals the size after "A" and the loop runs once more to find the
    // empty component.
    at = end + 1;
  }
  return {path, {}};
}

std::vector<std::string> split_path(std::string_view path) {
  std::vector<std::string> components(1);
  for (const char c : path) {
    if (dos::is_path_separator(c)) {
      // Each separator opens a new component even when nothing follows, so "A\" gives "A" and "".
      components.emplace_back();
    } else {
      components.back() += c;
    }
  }
  return components;
}

}  // namespace pack
