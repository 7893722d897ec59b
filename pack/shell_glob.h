// The shell wildcards of --exclude, matched the same way on every host.
#pragma once

#include <string_view>

namespace pack {

// Shell wildcard match, letters in either case: '*' any run of characters,
// '?' one, "[...]" one of a set ("[a-z]", "[!0-9]" or "[^0-9]" for one not
// in it; a ']' first is one of the set), '\' takes the next character as it
// is. With `whole_path`, no wildcard or set matches a '/'. A '[' without its
// ']' is a plain character.
bool matches_glob(std::string_view pattern, std::string_view text, bool whole_path);

}  // namespace pack
