/*
 * Turns the words after a command into that command's options struct. Each parse_..._options
 * function lets parse_command_line sort the words into options and positional arguments, stops on
 * its mistake, copies the values over, refuses combinations that contradict each other, and
 * expands the positional paths near the end. The result is an empty string on success, otherwise
 * the message to show; by then the struct may be half filled and must not be used. The small
 * parsers at the top check one value each and report through a bool or a text.
 */
#include "pack/cli/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "pack/cli/command_line.h"
#include "pack/cli/path_arguments.h"
#include "pack/kit/dos_names.h"
#include "pack/platform/host_system.h"
#include "sfx/archive_format.h"

namespace pack {

namespace {

// "/P", "/W /N" and the like: each word one switch of the extractor, in
// either case; "" for none. False for anything else.
bool parse_switches(const std::string& text, uint8_t& switches) {
  // Blank text ends with the mask at 0 and true, which is how --switches "" asks for no switch at
  // all. On false the mask may hold the switches read so far.
  switches = 0;
  bool any = text.find_first_not_of(' ') == std::string::npos;
  for (size_t at = 0; at < text.size();) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    // For "/P /N" the first word runs from 0 to 2; at 3 no blank follows, find gives npos, and min
    // turns that into the length 5. Both words are two long.
    const size_t end = std::min(text.find(' ', at), text.size());
    // A word is exactly a slash and a letter, so "/PN" (3) and "/P/N" (4) are refused and switches
    // need a blank between them.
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
  // Measured after the '\' is added, so a folder that fits only without it is refused. A length of
  // STORED_DESTINATION_SIZE - 1 is the longest that passes.
  if (destination.size() >= sfx::STORED_DESTINATION_SIZE) {
    return "is longer than the " + std::to_string(sfx::STORED_DESTINATION_SIZE - 1) +
           " characters a kit stores (its '\\' at the end included)";
  }
  return {};
}

// A floppy's size by name, or a number of bytes.
bool parse_volume_size(const std::string& text, uint64_t& size) {
  // What a formatted disk has left for files, hence 1457664 for 1440k and not 1440 * 1024 =
  // 1474560. The names match exactly, so "1.2M" is refused.
  static const std::pair<const char*, uint64_t> FLOPPIES[] = {
      {"360k", 362496}, {"720k", 730112}, {"1.2m", 1213952}, {"1440k", 1457664}, {"2880k", 2931712}};
  for (const auto& [name, bytes] : FLOPPIES) {
    if (text == name) {
      size = bytes;
      return true;
    }
  }
  // Only digits reach stoull, and at most 12 of them, so it can neither find no number nor
  // overflow: 999999999999 fits 64 bits with ease. A sign or blank is refused here as well.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 12) return false;
  size = std::stoull(text);
  // Zero is refused because a volume_size of 0 counts as --volume-size not given in the --raw
  // check of parse_create_options.
  return size > 0;
}

// A word that does not start with '/' in --switches is most likely the
// folder to install into.
bool has_word_without_slash(const std::string& text) {
  // Finds a character that starts a word, at the beginning or after a blank, and is not '/'.
  // "C:\GAME /P" is caught at C; in "/X" the X follows a slash and starts nothing, so the answer
  // is false.
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != ' ' && text[at] != '/' && (at == 0 || text[at - 1] == ' ')) return true;
  }
  return false;
}

bool parse_epoch(const char* text, int64_t& seconds) {
  // Without this an empty text would pass as 0, because strtoll reads no digit there and leaves
  // end on the terminator.
  if (*text == 0) return false;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != 0 || value < 0) return false;
  seconds = value;
  return true;
}

// The --include and --exclude patterns of a command that reads entries.
EntryFilter filter_of(const CommandLine& line) {
  // Keeps both lists in the order given. The four reading commands share this; create puts its
  // --exclude into input_rules instead, since there it picks files to pack and not entries.
  EntryFilter filter;
  for (const GivenOption& given : line.options) {
    if (given.option == Option::INCLUDE) filter.includes.push_back(given.value);
    if (given.option == Option::EXCLUDE) filter.excludes.push_back(given.value);
  }
  return filter;
}

}  // namespace

// source_date_epoch is null when there is no such limit; a text that is empty is an error unless
// --date is given. Options that depend on each other are compared only after the loop, so their
// order on the command line makes no difference.
std::string parse_create_options(const Arguments& args, const char* source_date_epoch, CreateOptions& options) {
  const CommandLine line = parse_command_line(Command::CREATE, args);
  if (!line.mistake.empty()) return line.mistake;
  bool date_given = false;
  for (const auto& [option, value] : line.options) {
    switch (option) {
      case Option::STUB:
        options.stub_file = value;
        if (std::string problem = expand_single_path(options.stub_file, "--stub takes one file"); !problem.empty()) return problem;
        break;
      case Option::COMMENT_FILE:
        options.comment_file = value;
        if (std::string problem = expand_single_path(*options.comment_file, "--comment-file takes one file"); !problem.empty()) {
          return problem;
        }
        break;
      case Option::ENTRY_COMMENT: {
        const size_t equals = value.find('=');
        // The first '=' splits, so FILE may hold more of them but NAME none: A.TXT=x=y gives A.TXT
        // and x=y. An empty NAME is refused here.
        if (equals == std::string::npos || equals == 0) return "--entry-comment wants NAME=FILE";
        std::string file = value.substr(equals + 1);
        if (std::string problem = expand_single_path(file, "--entry-comment takes one FILE"); !problem.empty()) return problem;
        options.entry_comments.emplace_back(value.substr(0, equals), file);
        break;
      }
      case Option::COMMENT:
        options.comment_text = value;
        break;
      case Option::COMMENT_ENCODING:
        if (const std::optional<CommentEncoding> encoding = comment_encoding_named(value)) {
          options.comment_encoding = *encoding;
        } else {
          return "unknown comment encoding '" + value + "' (" + comment_encoding_names() + ")";
        }
        break;
      case Option::METHOD:
        if (!parse_method_request(value, options.method)) return "unknown method '" + value + "' (auto, stored, 10 or 11)";
        break;
      case Option::DATE:
        if (!parse_dos_stamp(value, options.dates.fixed)) {
          return "--date wants YYYY-MM-DD or 'YYYY-MM-DD HH:MM:SS' between 1980 and 2107, not '" + value + "'";
        }
        date_given = true;
        break;
      case Option::SWITCHES: {
        // Read into a local first, so that options.switches stays unset when the option is absent.
        // Unset and 0 differ: 0 is an explicit wish for no switches.
        uint8_t switches = 0;
        if (!parse_switches(value, switches)) {
          const bool has_word = has_word_without_slash(value);
          return "--switches wants the extractor's switches /W, /P and /N, as in \"/P /N\", or \"\" for none, not '" +
                 value + "'" + (has_word ? " (the folder goes in --destination)" : "");
        }
        options.switches = switches;
        break;
      }
      case Option::DESTINATION:
        if (const std::string problem = destination_problem(value, options.destination); !problem.empty()) {
          return "--destination wants a DOS folder such as C:\\GAME; '" + value + "' " + problem;
        }
        break;
      case Option::VOLUME_SIZE:
        if (!parse_volume_size(value, options.volume_size)) {
          return "--volume-size wants 360k, 720k, 1.2m, 1440k, 2880k or a number of bytes, not '" + value + "'";
        }
        break;
      case Option::EXCLUDE:
        options.input_rules.excludes.push_back(value);
        break;
      case Option::JOBS: {
        char* end = nullptr;
        const unsigned long jobs = std::strtoul(value.c_str(), &end, 10);
        // *end catches trailing text such as 4x. strtoul takes -1 and wraps it to its largest
        // value, which the upper bound refuses.
        if (value.empty() || *end != 0 || jobs == 0 || jobs > 1024) return "--jobs wants a number from 1 to 1024";
        options.jobs = static_cast<unsigned>(jobs);
        break;
      }
      case Option::BEST:
        options.effort = codecs::Effort::BEST;
        break;
      case Option::QUIET:
        options.quiet = true;
        break;
      // --raw, --host, --flat and --keep-junk carry no value and are read through line.given after
      // the loop.
      default:
        break;
    }
  }
  const bool raw = line.given(Option::RAW);
  const bool host = line.given(Option::HOST);
  const bool stub = line.given(Option::STUB);
  // The bools add up as 0 or 1, so --raw with --stub makes 2 and any one alone passes.
  if (raw + host + stub > 1) return "--raw, --host and --stub exclude each other";
  options.stub_kind = raw ? StubKind::NONE : host ? StubKind::HOST : stub ? StubKind::FILE : StubKind::DOS;
  if (options.comment_text && options.comment_file) return "--comment and --comment-file exclude each other";
  options.flat = line.given(Option::FLAT);
  options.input_rules.keep_junk = line.given(Option::KEEP_JUNK);
  // value_or(0) treats --switches "" like none given, so it may stand beside --raw.
  if (raw && (options.switches.value_or(0) != 0 || options.flat || !options.destination.empty() ||
              options.volume_size != 0)) {
    return "--switches, --flat, --destination and --volume-size need a program; a --raw archive has none";
  }
  if (options.flat && (options.switches.value_or(0) & sfx::SWITCH_PATHS)) {
    return "--flat and --switches with /P exclude each other";
  }
  // --date wins over SOURCE_DATE_EPOCH, which is then not even parsed, so a malformed one raises
  // no error beside it.
  if (date_given) {
    options.dates.kind = DateRule::FIXED;
  } else if (source_date_epoch != nullptr) {
    if (!parse_epoch(source_date_epoch, options.dates.latest)) {
      return "SOURCE_DATE_EPOCH is '" + std::string(source_date_epoch) + "', not a number of seconds since 1970";
    }
    options.dates.kind = DateRule::NOT_AFTER;
  }
  if (line.positional.size() < 2) return "create wants OUT and at least one INPUT";
  // OUT is taken as typed; only the words after it are expanded as inputs.
  options.out = line.positional.front();
  return expand_input_arguments(Arguments(line.positional.begin() + 1, line.positional.end()), options.inputs);
}

std::string parse_list_options(const Arguments& args, ListOptions& options) {
  const CommandLine line = parse_command_line(Command::LIST, args);
  if (!line.mistake.empty()) return line.mistake;
  for (const GivenOption& given : line.options) {
    if (given.option == Option::JSON || given.option == Option::TSV) {
      const ListStyle style = given.option == Option::JSON ? ListStyle::JSON : ListStyle::TSV;
      // Giving the same style twice passes, since the second equals the first; only a change from
      // JSON to TSV or back is refused.
      if (options.style != ListStyle::TABLE && options.style != style) return "--json and --tsv exclude each other";
      options.style = style;
    }
  }
  options.filter = filter_of(line);
  Arguments archives;
  if (std::string problem = expand_path_arguments(line.positional, archives); !problem.empty()) return problem;
  return take_archive_arguments(archives, Command::LIST, options.archives);
}

std::string parse_test_options(const Arguments& args, TestOptions& options) {
  const CommandLine line = parse_command_line(Command::TEST, args);
  if (!line.mistake.empty()) return line.mistake;
  options.quiet = line.given(Option::QUIET);
  options.json = line.given(Option::JSON);
  options.filter = filter_of(line);
  Arguments archives;
  if (std::string problem = expand_path_arguments(line.positional, archives); !problem.empty()) return problem;
  return take_archive_arguments(archives, Command::TEST, options.archives);
}

std::string parse_extract_options(const Arguments& args, ExtractOptions& options) {
  const CommandLine line = parse_command_line(Command::EXTRACT, args);
  if (!line.mistake.empty()) return line.mistake;
  for (const GivenOption& given : line.options) {
    if (given.option == Option::FOLDER) options.folder = host_path(given.value);
    if (given.option == Option::OVERWRITE || given.option == Option::NO_OVERWRITE) {
      const Overwrite choice = given.option == Option::OVERWRITE ? Overwrite::ALWAYS : Overwrite::NEVER;
      // ASK means neither option has come yet. Repeating one is fine, but both together are
      // refused, in whichever order they come.
      if (options.overwrite != Overwrite::ASK && options.overwrite != choice) {
        return "--overwrite and -n (--no-overwrite) exclude each other";
      }
      options.overwrite = choice;
    }
  }
  options.to_output = line.given(Option::TO_STANDARD_OUTPUT);
  options.each = line.given(Option::EACH);
  options.keep_folders = line.given(Option::KEEP_FOLDERS);
  if (options.keep_folders && !options.each) return "--keep-folders places the folders of --each";
  options.keep_damaged = line.given(Option::KEEP_DAMAGED);
  options.quiet = line.given(Option::QUIET);
  options.json = line.given(Option::JSON);
  options.filter = filter_of(line);
  const Arguments& positional = line.positional;
  if (options.each) {
    // Checked on the words as typed, before expansion, since - is no path and gives no file name
    // to build the folder's from.
    if (std::find(positional.begin(), positional.end(), "-") != positional.end()) {
      return "--each names each folder after its ARCHIVE, and - has no name";
    }
    Arguments archives;
    if (std::string problem = expand_path_arguments(positional, archives); !problem.empty()) return problem;
    return take_archive_arguments(archives, Command::EXTRACT, options.archives);
  }
  if (positional.empty()) return "extract wants an ARCHIVE";
  // The NAMEs after it are DOS wildcards for the entries, not paths.
  std::string archive = positional.front();
  if (archive != "-") {
    if (std::string problem = expand_single_path(archive, "extract takes one ARCHIVE (--each takes several)"); !problem.empty()) return problem;
  }
  options.archives = {archive};
  options.names.assign(positional.begin() + 1, positional.end());
  return {};
}

std::string parse_convert_options(const Arguments& args, ConvertOptions& options) {
  const CommandLine line = parse_command_line(Command::CONVERT, args);
  if (!line.mistake.empty()) return line.mistake;
  // Stays unset when --format is absent; the cases below differ in whether they can do without it.
  std::optional<ZipTarFormat> format;
  for (const GivenOption& given : line.options) {
    if (given.option == Option::FOLDER) options.folder = host_path(given.value);
    if (given.option == Option::FORMAT) {
      format = zip_tar_format_named(given.value);
      if (!format) return "--format wants " + std::string(ZIP_TAR_FORMAT_NAMES) + ", not '" + given.value + "'";
    }
  }
  options.quiet = line.given(Option::QUIET);
  options.each = line.given(Option::EACH);
  options.keep_folders = line.given(Option::KEEP_FOLDERS);
  if (options.keep_folders && !options.each) return "--keep-folders places the conversions of --each";
  options.json = line.given(Option::JSON);
  options.filter = filter_of(line);
  if (options.each) {
    if (!format) return "convert --each wants --format FMT, the format of every conversion";
    options.format = *format;
    if (std::find(line.positional.begin(), line.positional.end(), "-") != line.positional.end()) {
      return "--each names each conversion after its ARCHIVE, and - has no name";
    }
    Arguments archives;
    if (std::string problem = expand_path_arguments(line.positional, archives); !problem.empty()) return problem;
    return take_archive_arguments(archives, Command::CONVERT, options.archives);
  }
  if (line.given(Option::FOLDER)) return "-d names the folder of --each; without it OUT names the file";
  if (line.positional.size() != 2) return "convert wants an ARCHIVE and an OUT (or --each and ARCHIVEs)";
  std::string archive = line.positional[0];
  options.out = line.positional[1];
  if (archive != "-") {
    if (std::string problem = expand_single_path(archive, "convert takes one ARCHIVE (--each takes several)"); !problem.empty()) return problem;
  }
  options.archives = {archive};
  // - has no suffix to read a format from, so --format must name it.
  if (options.out == "-") {
    if (!format) return "convert to standard output (-) wants --format FMT";
    options.format = *format;
    return {};
  }
  const std::optional<ZipTarFormat> named = zip_tar_format_of(options.out);
  if (!named) return options.out + ": OUT must end in .zip, .tar, .tar.gz, .tgz, .tar.xz, .tar.bz2, .tar.zst or .7z";
  // kit.zip with --format zip passes, with --format tar it is refused; without --format the suffix
  // alone decides.
  if (format && *format != *named) return options.out + ": OUT's suffix names another format than --format";
  options.format = *named;
  return {};
}

std::string parse_join_options(const Arguments& args, JoinOptions& options) {
  const CommandLine line = parse_command_line(Command::JOIN, args);
  if (!line.mistake.empty()) return line.mistake;
  for (const GivenOption& given : line.options) {
    if (given.option == Option::OUTPUT) options.out = given.value;
  }
  // An empty OUT covers both a missing -o and one given an empty value.
  if (line.positional.size() != 2 || options.out.empty()) return "join wants STUB ARCHIVE -o OUT";
  options.stub = line.positional[0];
  options.archive = line.positional[1];
  if (std::string problem = expand_single_path(options.stub, "join takes one STUB"); !problem.empty()) return problem;
  return expand_single_path(options.archive, "join takes one ARCHIVE");
}

}  // namespace pack
