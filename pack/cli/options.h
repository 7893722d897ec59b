// What each command's options mean, read from its command line through the
// option table. Each parse_*_options returns the mistake in the command
// line, empty when it was understood.
#pragma once

#include <stdint.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pack/cli/commands.h"
#include "pack/kit/comment_files.h"
#include "pack/kit/dos_wildcards.h"
#include "pack/kit/entry_dates.h"
#include "pack/kit/inputs.h"
#include "pack/kit/kit_program.h"
#include "pack/kit/methods.h"
#include "pack/kit/zip_tar.h"

namespace pack {

// The command line of `create`, and what it means for the kit: its program,
// comments, methods, dates, default switches and the files left out.

struct CreateOptions {
  std::string out;
  std::vector<std::string> inputs;
  StubKind stub_kind = StubKind::DOS;
  std::string stub_file;
  std::optional<std::string> comment_file;
  std::optional<std::string> comment_text;  // --comment
  std::vector<std::pair<std::string, std::string>> entry_comments;  // archive name, file
  CommentEncoding comment_encoding;
  MethodRequest method = MethodRequest::AUTO;
  codecs::Effort effort = codecs::Effort::NORMAL;  // BEST: --best
  DateRule dates;
  std::optional<uint8_t> switches;  // SWITCH_ bits; not given: /P for a package with folders
  bool flat = false;                // --flat: no /P, whatever the package holds
  std::string destination;          // DOS form with its '\' at the end, as stored; empty for none
  uint64_t volume_size = 0;         // largest size of one volume; 0: one kit
  InputRules input_rules;  // --exclude, --keep-junk
  unsigned jobs = 0;  // files packed at once; 0: one per core
  bool quiet = false;
};

// `source_date_epoch` is the environment's SOURCE_DATE_EPOCH, null when it
// is not set.
std::string parse_create_options(const Arguments& args, const char* source_date_epoch, CreateOptions& options);

enum class ListStyle { TABLE, TSV, JSON };

struct ListOptions {
  ListStyle style = ListStyle::TABLE;
  EntryFilter filter;
  Arguments archives;
};

std::string parse_list_options(const Arguments& args, ListOptions& options);

struct TestOptions {
  bool quiet = false;  // only failures and the summary
  bool json = false;
  EntryFilter filter;
  Arguments archives;
};

std::string parse_test_options(const Arguments& args, TestOptions& options);

enum class Overwrite { ASK, ALWAYS, NEVER };

struct ExtractOptions {
  Arguments archives;
  std::filesystem::path folder = ".";
  Overwrite overwrite = Overwrite::ASK;
  std::vector<std::string> names;  // wildcards; none chooses every entry
  EntryFilter filter;
  bool each = false;               // every archive into a folder of its own
  bool keep_folders = false;       // with each: under the archive's own folder as given
  bool to_output = false;          // -p: the bytes to standard output
  bool keep_damaged = false;
  bool quiet = false;
  bool json = false;  // a JSON line per entry and per archive's summary
};

std::string parse_extract_options(const Arguments& args, ExtractOptions& options);

struct ConvertOptions {
  Arguments archives;
  std::string out;  // "-" for standard output; empty with --each
  bool each = false;
  bool keep_folders = false;           // with each: under the archive's own folder as given
  std::filesystem::path folder = ".";  // with --each
  ZipTarFormat format = ZipTarFormat::ZIP;
  EntryFilter filter;
  bool quiet = false;
  bool json = false;  // a JSON line per entry and per archive's summary
};

std::string parse_convert_options(const Arguments& args, ConvertOptions& options);

struct JoinOptions {
  std::string stub;
  std::string archive;
  std::string out;
};

std::string parse_join_options(const Arguments& args, JoinOptions& options);

}  // namespace pack
