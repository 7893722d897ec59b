#include "pack/cli/options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "pack/kit/dos_names.h"
#include "pack/cli/reports.h"
#include "sfx/archive_format.h"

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

namespace {

// "/P", "/W /N" and the like: each word one switch of the extractor, in
// either case; "" for none. False for anything else.
bool parse_switches(const std::string& text, uint8_t& switches) {
  switches = 0;
  bool any = text.find_first_not_of(' ') == std::string::npos;
  for (size_t at = 0; at < text.size();) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end - at != 2 || text[at] != '/') return false;
    switch (text[at + 1]) {
      case 'W': case 'w': switches |= sfx::SWITCH_OVERWRITE; break;
      case 'P': case 'p': switches |= sfx::SWITCH_PATHS; break;
      case 'N': case 'n': switches |= sfx::SWITCH_NO_PAUSE; break;
      default: return false;
    }
    any = true;
    at = end;
  }
  return any;
}

// A DOS folder as the extractor stores a typed destination: in capitals,
// with a '\' at the end unless it ends in ':' (a drive's current folder).
std::string destination_problem(const std::string& text, std::string& destination) {
  const DosPathText path = dos_path_from_text(text, true);
  if (text.empty()) return "is empty";
  if (!path.problem.empty()) return path.problem;
  destination = path.path;
  if (destination.back() != '\\' && destination.back() != ':') destination += '\\';
  if (destination.size() >= sfx::STORED_DESTINATION_SIZE) {
    return "is longer than the " + std::to_string(sfx::STORED_DESTINATION_SIZE - 1) +
           " characters a kit stores (its '\\' at the end included)";
  }
  return {};
}

// A floppy's size by name, or a number of bytes.
bool parse_volume_size(const std::string& text, uint64_t& size) {
  static const std::pair<const char*, uint64_t> FLOPPIES[] = {
      {"360k", 362496}, {"720k", 730112}, {"1.2m", 1213952}, {"1440k", 1457664}, {"2880k", 2931712}};
  for (const auto& [name, bytes] : FLOPPIES) {
    if (text == name) {
      size = bytes;
      return true;
    }
  }
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 12) return false;
  size = std::stoull(text);
  return size > 0;
}

// A word that does not start with '/' in --switches is most likely the
// folder to install into.
bool has_word_without_slash(const std::string& text) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != ' ' && text[at] != '/' && (at == 0 || text[at - 1] == ' ')) return true;
  }
  return false;
}

bool parse_epoch(const char* text, int64_t& seconds) {
  if (*text == 0) return false;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != 0 || value < 0) return false;
  seconds = value;
  return true;
}

}  // namespace

int parse_create_options(const Arguments& all_args, const char* source_date_epoch, CreateOptions& options) {
  const ArgumentParts parts = split_at_end_of_options(all_args);
  const Arguments& args = parts.options;
  std::vector<std::string> positional;
  bool raw = false;
  bool host = false;
  bool stub = false;
  bool date_given = false;
  bool best = false;
  for (size_t at = 0; at < args.size();) {
    const std::string arg = args[at];
    std::string value;
    OptionMatch match = OptionMatch::NOT_THIS;
    const auto taken = [&](std::string_view name) {
      if (match == OptionMatch::NOT_THIS) match = take_option_value(args, at, name, value);
      return match == OptionMatch::TAKEN;
    };
    const auto flag = [&](std::string_view name, bool& set) {
      if (match != OptionMatch::NOT_THIS || arg != name) return false;
      set = true;
      ++at;
      return true;
    };
    if (flag("--raw", raw) || flag("--host", host) || flag("--best", best) || flag("-q", options.quiet) || flag("--quiet", options.quiet)) {
    } else if (taken("--stub")) {
      stub = true;
      options.stub_file = value;
    } else if (taken("--comment-file")) {
      options.comment_file = value;
    } else if (taken("--entry-comment")) {
      const size_t equals = value.find('=');
      if (equals == std::string::npos || equals == 0) return usage_error("--entry-comment wants NAME=FILE");
      options.entry_comments.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    } else if (taken("--comment-encoding")) {
      if (value == "utf-8" || value == "utf8") {
        options.comment_encoding = CommentEncoding::UTF8;
      } else if (value == "cp437") {
        options.comment_encoding = CommentEncoding::CP437;
      } else {
        return usage_error("unknown comment encoding '" + value + "' (utf-8 or cp437)");
      }
    } else if (taken("--method")) {
      if (!parse_method_request(value, options.method)) {
        return usage_error("unknown method '" + value + "' (auto, stored, 10 or 11)");
      }
    } else if (taken("--date")) {
      if (!parse_dos_stamp(value, options.dates.fixed)) {
        return usage_error("--date wants YYYY-MM-DD or 'YYYY-MM-DD HH:MM:SS' between 1980 and 2107, not '" + value + "'");
      }
      date_given = true;
    } else if (taken("--switches")) {
      uint8_t switches = 0;
      if (!parse_switches(value, switches)) {
        const bool has_word = has_word_without_slash(value);
        return usage_error("--switches wants the extractor's switches /W, /P and /N, as in \"/P /N\", or \"\" for none, "
                           "not '" + value + "'" + (has_word ? " (the folder goes in --destination)" : ""));
      }
      options.switches = switches;
    } else if (taken("--destination")) {
      if (const std::string problem = destination_problem(value, options.destination); !problem.empty()) {
        return usage_error("--destination wants a DOS folder such as C:\\GAME; '" + value + "' " + problem);
      }
    } else if (taken("--volume-size")) {
      if (!parse_volume_size(value, options.volume_size)) {
        return usage_error("--volume-size wants 360k, 720k, 1.2m, 1440k, 2880k or a number of bytes, not '" + value + "'");
      }
    } else if (taken("--exclude")) {
      options.excludes.push_back(value);
    } else if (taken("--jobs") || taken("-j")) {
      char* end = nullptr;
      const unsigned long jobs = std::strtoul(value.c_str(), &end, 10);
      if (value.empty() || *end != 0 || jobs == 0 || jobs > 1024) return usage_error("--jobs wants a number from 1 to 1024");
      options.jobs = static_cast<unsigned>(jobs);
    } else if (match == OptionMatch::MISSING_VALUE) {
      return usage_error(arg + " wants a value");
    } else if (is_option(arg)) {
      return usage_error("unknown option " + arg + " for create");
    } else {
      positional.push_back(arg);
      ++at;
    }
  }
  positional.insert(positional.end(), parts.positional.begin(), parts.positional.end());
  if (best) options.effort = codecs::Effort::BEST;
  if (raw + host + stub > 1) return usage_error("--raw, --host and --stub exclude each other");
  options.stub_kind = raw ? StubKind::NONE : host ? StubKind::HOST : stub ? StubKind::FILE : StubKind::DOS;
  if (raw && (options.switches.value_or(0) != 0 || !options.destination.empty() || options.volume_size != 0)) {
    return usage_error("--switches, --destination and --volume-size need a program; a --raw archive has none");
  }
  if (date_given) {
    options.dates.kind = DateRule::FIXED;
  } else if (source_date_epoch != nullptr) {
    if (!parse_epoch(source_date_epoch, options.dates.latest)) {
      return usage_error("SOURCE_DATE_EPOCH is '" + std::string(source_date_epoch) +
                         "', not a number of seconds since 1970");
    }
    options.dates.kind = DateRule::NOT_AFTER;
  }
  if (positional.size() < 2) return usage_error("create wants OUT and at least one INPUT");
  options.out = positional.front();
  options.inputs.assign(positional.begin() + 1, positional.end());
  return 0;
}

}  // namespace pack
