#include "pack/shell_glob.h"

#include <optional>

namespace pack {
namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the set that starts at pattern[at] (just after its '[') takes `c`;
// `at` moves past the closing ']'. None when the set has no ']'.
std::optional<bool> set_takes(std::string_view pattern, size_t& at, char c) {
  size_t next = at;
  const bool negated = next < pattern.size() && (pattern[next] == '!' || pattern[next] == '^');
  if (negated) ++next;
  bool taken = false;
  bool first = true;
  while (next < pattern.size() && (first || pattern[next] != ']')) {
    first = false;
    char low = pattern[next];
    if (low == '\\' && next + 1 < pattern.size()) low = pattern[++next];
    ++next;
    char high = low;
    if (next + 1 < pattern.size() && pattern[next] == '-' && pattern[next + 1] != ']') {
      high = pattern[next + 1];
      if (high == '\\' && next + 2 < pattern.size()) high = pattern[++next + 1];
      next += 2;
    }
    if (folded(low) <= folded(c) && folded(c) <= folded(high)) taken = true;
  }
  if (next >= pattern.size()) return std::nullopt;
  at = next + 1;
  return taken != negated;
}

}  // namespace

bool matches_glob(std::string_view pattern, std::string_view text, bool whole_path) {
  // Backtracking to the last '*' only: the usual linear-time form, since a
  // later '*' covers whatever an earlier one could have taken.
  size_t p = 0;
  size_t t = 0;
  std::optional<size_t> star_p;
  size_t star_t = 0;
  while (t < text.size()) {
    const char c = text[t];
    bool step = false;
    if (p < pattern.size()) {
      const char wanted = pattern[p];
      if (wanted == '*') {
        star_p = ++p;
        star_t = t;
        continue;
      }
      size_t after = p + 1;
      if (wanted == '?') {
        step = !(whole_path && c == '/');
      } else if (wanted == '[') {
        const std::optional<bool> taken = set_takes(pattern, after, c);
        if (taken) {
          step = *taken && !(whole_path && c == '/');
        } else {
          after = p + 1;
          step = c == '[';
        }
      } else if (wanted == '\\' && p + 1 < pattern.size()) {
        after = p + 2;
        step = folded(pattern[p + 1]) == folded(c);
      } else {
        step = folded(wanted) == folded(c);
      }
      if (step) {
        p = after;
        ++t;
        continue;
      }
    }
    // A '*' takes one more character, but never a '/' for a whole path.
    if (!star_p || (whole_path && text[star_t] == '/')) return false;
    p = *star_p;
    t = ++star_t;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace pack
