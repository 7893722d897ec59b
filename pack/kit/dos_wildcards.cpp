#include "pack/kit/dos_wildcards.h"

#include <algorithm>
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
// DOS drops them. A '*' fills the rest of its field with '?' and ends it;
// one that ends the base of a text without a dot fills the extension too.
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
  if (start == 0 && field_ended) std::fill(fields.begin() + BASE_FIELD, fields.end(), '?');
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

std::vector<EntrySelection::Pattern> EntrySelection::patterns_of(std::vector<std::string> texts) {
  std::vector<Pattern> patterns;
  for (std::string& text : texts) {
    std::vector<std::string> components = split_path(text);
    patterns.push_back({std::move(text), std::move(components)});
  }
  return patterns;
}

EntrySelection::EntrySelection(std::vector<std::string> names, const EntryFilter& filter)
    : names_(patterns_of(std::move(names))), includes_(patterns_of(filter.includes)),
      excludes_(patterns_of(filter.excludes)) {}

bool EntrySelection::Pattern::matches(const std::vector<std::string>& path) const {
  const size_t count = components.size();
  if (count > path.size() || (count > 1 && count != path.size())) return false;
  for (size_t at = 0; at < count; ++at) {
    if (!component_matches(components[at], path[path.size() - count + at])) return false;
  }
  return true;
}

bool EntrySelection::chooses(std::string_view stored_path, std::string_view name) {
  const std::vector<std::string> path = split_path(std::string(stored_path) + std::string(name));
  bool chosen = names_.empty() && includes_.empty();
  for (Pattern& pattern : names_) {
    if (pattern.matches(path)) pattern.used = chosen = true;
  }
  for (const Pattern& pattern : includes_) chosen = chosen || pattern.matches(path);
  for (const Pattern& pattern : excludes_) chosen = chosen && !pattern.matches(path);
  return chosen;
}

std::vector<std::string> EntrySelection::unused() const {
  std::vector<std::string> texts;
  for (const Pattern& pattern : names_) {
    if (!pattern.used) texts.push_back(pattern.text);
  }
  return texts;
}

}  // namespace pack
