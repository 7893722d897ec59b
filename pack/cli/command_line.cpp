#include "pack/cli/command_line.h"

namespace pack {
namespace {

bool names(const OptionRow& row, const std::string& word) {
  return word == row.name || (row.short_form != 0 && word.size() == 2 && word[1] == row.short_form);
}

// The row of the option an argument names, with the value it carries after
// '=' ("--date=1995-12-31", "-d=out"); null for an argument that names no
// option of the command.
const OptionRow* named_option(Command command, const std::string& arg, std::optional<std::string>& attached) {
  const size_t equals = arg.find('=');
  const std::string word = arg.substr(0, equals);
  if (equals != std::string::npos) attached = arg.substr(equals + 1);
  for (const OptionRow& row : option_table()) {
    if ((row.commands & command_bit(command)) && names(row, word)) return &row;
  }
  return nullptr;
}

// "unknown option -o for extract (an option of join)": the commands that
// do take it, if any.
std::string unknown_option(Command command, const std::string& arg) {
  const std::string word = arg.substr(0, arg.find('='));
  if (WINDOWS_COMMAND_LINE && word == "--host") {
    return "--host makes a kit for Linux with the Linux program meldor, which this Windows build does not have; "
           "without it create makes a DOS kit, and --stub FILE joins another program";
  }
  std::string others;
  for (const Command other : COMMANDS) {
    for (const OptionRow& row : option_table()) {
      if ((row.commands & command_bit(other)) && names(row, word)) {
        others += (others.empty() ? "" : ", ") + std::string(command_name(other));
        break;
      }
    }
  }
  std::string text = "unknown option " + arg + " for " + std::string(command_name(command));
  return others.empty() ? text : text + " (an option of " + others + ")";
}

}  // namespace

bool CommandLine::given(Option option) const {
  for (const GivenOption& given : options) {
    if (given.option == option) return true;
  }
  return false;
}

CommandLine parse_command_line(Command command, const Arguments& args) {
  CommandLine line;
  const auto mistake = [&line](std::string text) {
    if (line.mistake.empty()) line.mistake = std::move(text);
  };
  size_t at = 0;
  while (at < args.size()) {
    const std::string& arg = args[at++];
    if (arg == "--") break;
    if (WINDOWS_COMMAND_LINE && arg == "/?") {
      line.help = true;  // no Windows name holds a '?'
      continue;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      line.positional.push_back(arg);
      continue;
    }
    std::optional<std::string> attached;
    const OptionRow* row = named_option(command, arg, attached);
    if (row == nullptr) {
      mistake(unknown_option(command, arg));
      continue;
    }
    const std::string word = arg.substr(0, arg.find('='));
    if (row->option == Option::HELP) line.help = true;
    if (row->value.empty()) {
      if (attached) mistake(word + " takes no value");
      line.options.push_back({row->option, {}});
    } else if (attached) {
      line.options.push_back({row->option, *attached});
    } else if (at < args.size() && args[at] != "--") {
      line.options.push_back({row->option, args[at++]});
    } else {
      mistake(word + " wants a value (" + word + " " + std::string(row->value) + ")");
    }
  }
  line.positional.insert(line.positional.end(), args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
  return line;
}

std::string take_archive_arguments(const Arguments& positional, Command command, Arguments& archives) {
  if (positional.empty()) return std::string(command_name(command)) + " wants an ARCHIVE";
  size_t from_standard_input = 0;
  for (const std::string& archive : positional) from_standard_input += archive == "-";
  if (from_standard_input > 1) return "- (standard input) can be read once only";
  archives = positional;
  return {};
}

}  // namespace pack
