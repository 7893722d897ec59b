// meldor-pack create: packs files and directories into a self-extractor or a
// raw archive.
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "pack/archive_writer.h"
#include "pack/comment_text.h"
#include "pack/commands.h"
#include "pack/dos_names.h"
#include "pack/file_io.h"
#include "pack/host_system.h"
#include "pack/input_files.h"
#include "pack/method_choice.h"
#include "pack/option_values.h"
#include "pack/progress.h"
#include "pack/report_format.h"
#include "pack/stub_join.h"
#include "sfx/crc16.h"

namespace pack {
namespace {

struct CreateOptions {
  std::string out;
  std::vector<std::string> inputs;
  std::optional<std::string> stub;
  bool raw = false;
  std::optional<std::string> comment_file;
  std::vector<std::pair<std::string, std::string>> entry_comments;  // archive name, file
  MethodRequest method = MethodRequest::AUTO;
};

// Returns 0 when the options were understood, else the usage exit code.
int parse_create_options(const Arguments& all_args, CreateOptions& options) {
  const ArgumentParts parts = split_at_end_of_options(all_args);
  const Arguments& args = parts.options;
  std::vector<std::string> positional;
  for (size_t at = 0; at < args.size();) {
    const std::string arg = args[at];
    std::string value;
    OptionMatch match = OptionMatch::NOT_THIS;
    const auto taken = [&](std::string_view name) {
      if (match == OptionMatch::NOT_THIS) match = take_option_value(args, at, name, value);
      return match == OptionMatch::TAKEN;
    };
    if (arg == "--raw") {
      options.raw = true;
      ++at;
    } else if (taken("--stub")) {
      options.stub = value;
    } else if (taken("--comment-file")) {
      options.comment_file = value;
    } else if (taken("--entry-comment")) {
      const size_t equals = value.find('=');
      if (equals == std::string::npos || equals == 0) return usage_error("--entry-comment wants NAME=FILE");
      options.entry_comments.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    } else if (taken("--method")) {
      if (!parse_method_request(value, options.method)) {
        return usage_error("unknown method '" + value + "' (auto, stored, 10 or 11)");
      }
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
  if (options.raw && options.stub) return usage_error("--raw and --stub exclude each other");
  if (positional.size() < 2) return usage_error("create wants OUT and at least one INPUT");
  options.out = positional.front();
  options.inputs.assign(positional.begin() + 1, positional.end());
  return 0;
}

// "SUB/readme.txt" and "sub\README.TXT" name the same entry.
std::string archive_name_key(const std::string& name) {
  std::string key = dos_upper(name);
  for (char& c : key) {
    if (c == '/') c = '\\';
  }
  return key;
}

std::string read_comment(const std::string& file, std::vector<std::string>& problems) {
  std::string error;
  const std::vector<uint8_t> bytes = read_whole_file(file, error);
  if (!error.empty()) problems.push_back(error);
  return dos_comment_text(std::string(bytes.begin(), bytes.end()));
}

void print_entry_line(const std::string& name, uint8_t method, uint64_t packed, uint64_t original) {
  std::printf("%-40s %-7s %10llu %10llu %5s\n", name.c_str(), method_text(method).c_str(),
              static_cast<unsigned long long>(packed), static_cast<unsigned long long>(original),
              ratio_text(packed, original).c_str());
}

struct PackedInput {
  std::vector<uint8_t> data;
  int64_t modified = 0;
  PackedData result{};
  std::string error;  // empty when the file was read and packed
};

PackedInput pack_input(const InputFile& input, MethodRequest method) {
  PackedInput packed;
  packed.data = read_whole_file(input.source, packed.error);
  if (!packed.error.empty()) return packed;
  if (!file_modified_seconds(input.source, packed.modified)) {
    packed.error = "cannot read the date of " + input.source.string();
    return packed;
  }
  packed.result = pack_data(packed.data, method);
  if (!packed.result.error.empty()) packed.error = input.source.string() + ": " + packed.result.error;
  return packed;
}

int create_archive(const CreateOptions& options) {
  InputSet inputs = collect_inputs(options.inputs, options.out);
  for (const std::string& warning : inputs.warnings) std::fprintf(stderr, "meldor-pack: warning: %s\n", warning.c_str());
  std::vector<std::string>& problems = inputs.problems;

  std::map<std::string, std::vector<std::string>> entry_comments;
  for (const auto& [name, file] : options.entry_comments) {
    entry_comments[archive_name_key(name)].push_back(read_comment(file, problems));
  }
  std::set<std::string> entry_names;
  for (const InputFile& input : inputs.files) entry_names.insert(input.stored_path + input.name);
  for (const auto& [name, comments] : entry_comments) {
    if (!entry_names.count(name)) problems.push_back("--entry-comment " + name + ": no such entry");
  }

  ArchiveWriter writer;
  if (options.comment_file) writer.add_archive_comment(read_comment(*options.comment_file, problems));

  std::vector<uint8_t> stub;
  if (!options.raw) {
    const std::filesystem::path stub_path = options.stub ? std::filesystem::path(*options.stub)
                                                         : own_program_folder() / "meldor";
    std::string error;
    stub = read_whole_file(stub_path, error);
    if (error.empty()) error = join_stub(stub, {}).error;
    if (!error.empty()) problems.push_back("stub " + stub_path.string() + ": " + error);
  }

  if (!problems.empty()) {
    std::string text = "cannot create " + options.out + ":";
    for (const std::string& line : problems) text += "\n  " + line;
    return fail(text);
  }

  uint64_t total_original = 0;
  for (const InputFile& input : inputs.files) total_original += input.size;
  std::printf("%-40s %-7s %10s %10s %5s\n", "Name", "Method", "Packed", "Original", "Ratio");
  Progress progress(total_original);
  uint64_t done = 0;
  uint64_t total_packed = 0;
  for (const InputFile& input : inputs.files) {
    const std::string name = input.stored_path + input.name;
    progress.show(done, name);
    const PackedInput packed = pack_input(input, options.method);
    progress.clear();
    if (!packed.error.empty()) return fail("cannot create " + options.out + ": " + packed.error);
    for (const std::string& warning : packed.result.warnings) {
      std::fprintf(stderr, "meldor-pack: warning: %s: %s\n", input.source.string().c_str(), warning.c_str());
    }
    const std::vector<uint8_t>& data = packed.data;

    EntryFields fields{packed.result.method, input.name, input.stored_path, dos_stamp_of_seconds(packed.modified), 0,
                       static_cast<uint32_t>(data.size()), {}};
    for (size_t at = 0; at < data.size(); at += 0xFFFF) {
      const size_t count = std::min<size_t>(0xFFFF, data.size() - at);
      fields.crc = sfx::crc16_update(fields.crc, static_cast<uint16_t>(count), data.data() + at);
    }
    if (const auto found = entry_comments.find(name); found != entry_comments.end()) fields.comments = found->second;
    writer.add_entry(fields, packed.result.bytes);
    print_entry_line(name, packed.result.method, packed.result.bytes.size(), data.size());
    done += data.size();
    total_packed += packed.result.bytes.size();
  }

  const std::vector<uint8_t> archive = writer.finish();
  const JoinedProgram program = options.raw ? JoinedProgram{archive, {}} : join_stub(stub, archive);
  const std::string error = write_whole_file(options.out, program.bytes, !options.raw);
  if (!error.empty()) return fail(error);
  std::printf("%zu files, %llu bytes packed into %llu (%s); %s is %zu bytes\n", inputs.files.size(),
              static_cast<unsigned long long>(total_original), static_cast<unsigned long long>(total_packed),
              ratio_text(total_packed, total_original).c_str(), options.out.c_str(), program.bytes.size());
  return EXIT_OK;
}

}  // namespace

int run_create(const Arguments& args) {
  CreateOptions options;
  if (const int usage = parse_create_options(args, options)) return usage;
  return create_archive(options);
}

}  // namespace pack
