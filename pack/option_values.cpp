#include "pack/option_values.h"

#include <cstdio>

#include "pack/report_format.h"

namespace pack {

OptionMatch take_option_value(const Arguments& args, size_t& at, std::string_view name, std::string& value) {
  const std::string& arg = args[at];
  if (arg == name) {
    if (at + 1 >= args.size()) return OptionMatch::MISSING_VALUE;
    value = args[at + 1];
    at += 2;
    return OptionMatch::TAKEN;
  }
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
    at += 1;
    return OptionMatch::TAKEN;
  }
  return OptionMatch::NOT_THIS;
}

int usage_error(const std::string& text) {
  std::fprintf(stderr, "meldor-pack: %s\nTry 'meldor-pack --help'.\n", text.c_str());
  return EXIT_USAGE;
}

}  // namespace pack
