// The command line: the conventions every command follows, and `create`'s
// options with what they mean for the kit.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/cli/commands.h"
#include "pack/kit/comment_files.h"
#include "pack/kit/entry_dates.h"
#include "pack/kit/kit_program.h"
#include "pack/kit/methods.h"

namespace pack {

// The command-line conventions of every command: options that carry a value
// ("--name VALUE" or "--name=VALUE"), "--" ending the options, and usage
// errors.

// The arguments before "--", where options stand, and those after it, which
// are positional even when they begin with '-'.
struct ArgumentParts {
  Arguments options;
  Arguments positional;
};
ArgumentParts split_at_end_of_options(const Arguments& args);

// An argument that names an option: it begins with '-' ("-" alone names a file).
bool is_option(const std::string& arg);

// True when --help or -h stands among the options.
bool asks_for_help(const Arguments& args);

enum class OptionMatch { NOT_THIS, TAKEN, MISSING_VALUE };

// Tests args[at] against the option `name`; on a match puts its value in
// `value` and moves `at` past what it used.
OptionMatch take_option_value(const Arguments& args, size_t& at, std::string_view name, std::string& value);

// The ARCHIVE arguments of a command, one or more, among `positional`;
// "-" (standard input) may stand once. Returns 0, or the usage exit code
// after reporting the mistake.
int take_archive_arguments(const Arguments& positional, const std::string& command, Arguments& archives);

// Reports a mistake in the command line; returns the usage exit code.
int usage_error(const std::string& text);

// The command line of `create`, and what it means for the kit: its program,
// comments, methods, dates, default switches and the files left out.

struct CreateOptions {
  std::string out;
  std::vector<std::string> inputs;
  StubKind stub_kind = StubKind::DOS;
  std::string stub_file;
  std::optional<std::string> comment_file;
  std::vector<std::pair<std::string, std::string>> entry_comments;  // archive name, file
  CommentEncoding comment_encoding = CommentEncoding::UTF8;
  MethodRequest method = MethodRequest::AUTO;
  codecs::Effort effort = codecs::Effort::NORMAL;  // BEST: --best
  DateRule dates;
  std::optional<uint8_t> switches;  // SWITCH_ bits; not given: /P for a package with folders
  std::string destination;          // DOS form with its '\' at the end, as stored; empty for none
  uint64_t volume_size = 0;         // largest size of one volume; 0: one kit
  std::vector<std::string> excludes;
  unsigned jobs = 0;  // files packed at once; 0: one per core
  bool quiet = false;
};

// Returns 0 when the options were understood, else the usage exit code
// after reporting the mistake. `source_date_epoch` is the environment's
// SOURCE_DATE_EPOCH, null when it is not set.
int parse_create_options(const Arguments& args, const char* source_date_epoch, CreateOptions& options);

}  // namespace pack
