#include "pack/option_values.h"

#include <cstdio>

#include "pack/report_format.h"

namespace pack {

ArgumentParts split_at_end_of_options(const Arguments& args) {
  ArgumentParts parts;
  size_t at = 0;
  for (; at < args.size() && args[at] != "--"; ++at) parts.options.push_back(args[at]);
  if (at < args.size()) parts.positional.assign(args.begin() + static_cast<std::ptrdiff_t>(at) + 1, args.end());
  return parts;
}

bool is_option(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

bool asks_for_help(const Arguments& args) {
  for (const std::string& arg : split_at_end_of_options(args).options) {
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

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

int take_archive_arguments(const Arguments& positional, const std::string& command, Arguments& archives) {
  if (positional.empty()) return usage_error(command + " wants an ARCHIVE");
  size_t from_standard_input = 0;
  for (const std::string& archive : positional) from_standard_input += archive == "-";
  if (from_standard_input > 1) return usage_error("- (standard input) can be read once only");
  archives = positional;
  return 0;
}

int usage_error(const std::string& text) {
  std::fprintf(stderr, "meldor-pack: %s\nTry 'meldor-pack --help'.\n", text.c_str());
  return EXIT_USAGE;
}

}  // namespace pack
