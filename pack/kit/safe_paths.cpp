/*
 * Joins an entry's stored path and name into one string, then either turns the verdict of
 * sfx::judge_archive_path into a message or cuts the string at its separators into DOS name forms.
 */
#include "pack/kit/safe_paths.h"

#include "dos/dos_name.h"
#include "sfx/archive_path_rule.h"

namespace pack {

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
  // A verdict without a case above still refuses the entry, because an empty result means safe.
  return "unsafe";
}

std::vector<std::string> dos_path_components(std::string_view stored_path, std::string_view name) {
  const std::string part = std::string(stored_path) + std::string(name);
  std::vector<std::string> components;
  const char* begin = part.c_str();
  for (const char* c = begin;; ++c) {
    // The terminating zero closes the last component just as a separator closes the others, so
    // A\B.TXT gives two forms, one for A and one for B.TXT.
    if (*c == 0 || dos::is_path_separator(*c)) {
      char form[dos::NAME_FORM_SIZE];
      dos::dos_name_form(begin, static_cast<uint16_t>(c - begin), form);
      components.emplace_back(form);
      if (*c == 0) return components;
      begin = c + 1;
    }
  }
}

}  // namespace pack
