#include "pack/kit/dos_wildcards.h"

#include <array>

#include "dos/dos_name.h"
#include "pack/kit/dos_names.h"

namespace pack {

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
