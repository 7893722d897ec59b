#include "dos/host/dos_path.h"

#include <algorithm>
#include <cstddef>

#include "dos/dos_name.h"

namespace dos::host {

namespace {

CanonicalPath refused(uint16_t error) {
  CanonicalPath path;
  path.error = error;
  return path;
}

// The length of the components joined by backslashes.
size_t joined_length(const std::vector<std::string>& components) {
  size_t length = 0;
  for (const std::string& component : components) length += component.size() + 1;
  return length;
}

std::string joined(const CanonicalPath& canonical) {
  std::string text = canonical.from_root ? "\\" : "";
  for (uint16_t level = 0; level < canonical.levels_up; ++level) text += "..\\";
  for (size_t i = 0; i < canonical.components.size(); ++i) {
    if (i > 0) text += '\\';
    text += canonical.components[i];
  }
  return text.empty() ? "." : text;
}

}  // namespace

CanonicalPath canonical_dos_path(std::string_view text) {
  // A path that starts with a blank, or is empty, names nothing.
  if (text.empty() || text[0] == ' ') return refused(ERROR_FILE_NOT_FOUND);
  CanonicalPath path;
  if (text.size() >= 2 && text[1] == ':') {
    const char letter = text[0];
    path.drive = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 0x20) : letter;
    text.remove_prefix(2);
  }
  if (text.size() > DOS_PATH_LIMIT) return refused(ERROR_PATH_NOT_FOUND);
  path.from_root = !text.empty() && is_path_separator(text[0]);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !is_path_separator(text[end])) ++end;
    const bool last = end == text.size();
    const std::string_view component = text.substr(start, end - start);
    char form[NAME_FORM_SIZE];
    switch (dos_name_form(component.data(), static_cast<uint16_t>(component.size()), form)) {
      case NAME_EMPTY:
        break;
      case NAME_DOTS: {
        const auto dots = std::count(component.begin(), component.end(), '.');
        for (std::ptrdiff_t level = 1; level < dots; ++level) {
          if (!path.components.empty()) {
            path.components.pop_back();
          } else if (!path.from_root) {
            ++path.levels_up;
          }
        }
        break;
      }
      case NAME_EXTRA_DOT:
        return refused(last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
      case NAME_BAD_CHARACTER:
        return refused(ERROR_PATH_NOT_FOUND);
      case NAME_VALID:
      case NAME_NO_BASE:
        path.components.emplace_back(form);
        if (joined_length(path.components) - 1 > DOS_PATH_LIMIT) return refused(ERROR_PATH_NOT_FOUND);
        break;
    }
    start = end + 1;
  }
  return path;
}

DosPath dos_path(FarPtr<const char> path) {
  const std::string text(path);
  if (!text.empty() && text[0] == '/') return {0, text};
  const CanonicalPath canonical = canonical_dos_path(text);
  if (canonical.error != 0) return {canonical.error, {}};
  if (canonical.drive != 0) return {ERROR_INVALID_DRIVE, {}};
  return {0, joined(canonical)};
}

}  // namespace dos::host
