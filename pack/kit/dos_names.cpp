#include "pack/kit/dos_names.h"

#include <algorithm>
#include <array>

#include "dos/dos_name.h"
#include "sfx/archive_path_rule.h"

namespace pack {

namespace {

constexpr std::string_view NAME_PUNCTUATION = "!#$%&'()-@^_`{}~";
constexpr size_t MAX_BASE_LENGTH = 8;
constexpr size_t MAX_EXTENSION_LENGTH = 3;

// The whole UTF-8 sequence that starts at `at`, so that a refused letter
// such as 'ü' shows as itself and not as half of it.
std::string_view character_at(std::string_view name, size_t at) {
  size_t end = at + 1;
  if (static_cast<unsigned char>(name[at]) >= 0xC0) {
    while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
  }
  return name.substr(at, end - at);
}

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || NAME_PUNCTUATION.find(c) != std::string_view::npos;
}

}  // namespace

std::string dos_upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::string dos_name_problem(std::string_view name) {
  if (name.empty()) return "empty name";
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty()) return "no name before the dot";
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
    at = end + 1;
  }
  return {path, {}};
}

std::string unsafe_path_problem(std::string_view stored_path, std::string_view name) {
  const std::string part = std::string(stored_path) + std::string(name);
  switch (sfx::judge_archive_path(part.c_str(), part.c_str() + stored_path.size())) {
    case sfx::PATH_SAFE: return {};
    case sfx::PATH_ABSOLUTE: return "absolute path";
    case sfx::PATH_SEPARATOR_IN_NAME: return "directory separator in the name";
    case sfx::PATH_NO_NAME: return "a name DOS reads as empty, '.', '..' or an extension alone";
    case sfx::PATH_EXTRA_DOT: return "more than one dot in a name";
    case sfx::PATH_BAD_CHARACTER: return "control character or one of \"*+,:;<=>?[]| in the path";
    case sfx::PATH_DEVICE: return "DOS device name";
    case sfx::PATH_BLANK: return "a blank in a name";
  }
  return "unsafe";
}

std::vector<std::string> dos_path_components(std::string_view stored_path, std::string_view name) {
  const std::string part = std::string(stored_path) + std::string(name);
  std::vector<std::string> components;
  const char* begin = part.c_str();
  for (const char* c = begin;; ++c) {
    if (*c == 0 || dos::is_path_separator(*c)) {
      char form[dos::NAME_FORM_SIZE];
      dos::dos_name_form(begin, static_cast<uint16_t>(c - begin), form);
      components.emplace_back(form);
      if (*c == 0) return components;
      begin = c + 1;
    }
  }
}

std::vector<std::string> split_path(std::string_view path) {
  std::vector<std::string> components(1);
  for (const char c : path) {
    if (dos::is_path_separator(c)) {
      components.emplace_back();
    } else {
      components.back() += c;
    }
  }
  return components;
}

namespace {

constexpr size_t BASE_FIELD = 8;
constexpr size_t EXTENSION_FIELD = 3;
using Fields = std::array<char, BASE_FIELD + EXTENSION_FIELD>;

// The two fields of a name or pattern, blank-padded: the base up to the
// first dot, the extension after it, letters in capitals, blanks dropped as
// DOS drops them. A '*' fills the rest of its field with '?' and ends it.
Fields fields_of(std::string_view text) {
  Fields fields;
  fields.fill(' ');
  size_t start = 0;
  size_t length = BASE_FIELD;
  size_t at = 0;
  bool field_ended = false;
  for (const char c : text) {
    if (c == '.' && start == 0) {
      start = BASE_FIELD;
      length = EXTENSION_FIELD;
      at = 0;
      field_ended = false;
      continue;
    }
    if (c == ' ' || field_ended) continue;
    if (c == '*') {
      for (; at < length; ++at) fields[start + at] = '?';
      field_ended = true;
      continue;
    }
    if (at < length) fields[start + at++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return fields;
}

// An entry's component as DOS would name it, so that "readme.txt" and a
// long name cut to 8 + 3 match as DOS finds them; a component DOS refuses
// is compared as it stands.
bool component_matches(std::string_view pattern, const std::string& component) {
  char form[dos::NAME_FORM_SIZE];
  const dos::NameKind kind = dos::dos_name_form(component.data(), static_cast<uint16_t>(component.size()), form);
  if (kind == dos::NAME_VALID) return dos_wildcard_matches(pattern, form);
  return dos_upper(pattern) == dos_upper(component);
}

}  // namespace

bool dos_wildcard_matches(std::string_view pattern, std::string_view name) {
  const Fields wanted = fields_of(pattern);
  const Fields given = fields_of(name);
  for (size_t at = 0; at < wanted.size(); ++at) {
    if (wanted[at] != '?' && wanted[at] != given[at]) return false;
  }
  return true;
}

EntrySelection::EntrySelection(std::vector<std::string> patterns) {
  for (std::string& text : patterns) {
    std::vector<std::string> components = split_path(text);
    patterns_.push_back({std::move(text), std::move(components)});
  }
}

bool EntrySelection::chooses(std::string_view stored_path, std::string_view name) {
  if (patterns_.empty()) return true;
  const std::vector<std::string> components = split_path(std::string(stored_path) + std::string(name));
  bool chosen = false;
  for (Pattern& pattern : patterns_) {
    const size_t count = pattern.components.size();
    if (count > components.size() || (count > 1 && count != components.size())) continue;
    bool matches = true;
    for (size_t at = 0; at < count && matches; ++at) {
      matches = component_matches(pattern.components[at], components[components.size() - count + at]);
    }
    if (matches) pattern.used = chosen = true;
  }
  return chosen;
}

std::vector<std::string> EntrySelection::unused() const {
  std::vector<std::string> texts;
  for (const Pattern& pattern : patterns_) {
    if (!pattern.used) texts.push_back(pattern.text);
  }
  return texts;
}

}  // namespace pack
