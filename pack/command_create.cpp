// meldor-pack create: packs files and directories into a self-extractor or a
// raw archive.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "pack/archive_writer.h"
#include "pack/comment_text.h"
#include "pack/commands.h"
#include "pack/cp437_text.h"
#include "pack/create_options.h"
#include "pack/dos_names.h"
#include "pack/file_io.h"
#include "pack/input_files.h"
#include "pack/parallel_pack.h"
#include "pack/progress.h"
#include "pack/report_format.h"
#include "pack/stub_choice.h"
#include "pack/stub_join.h"

namespace pack {
namespace {

constexpr size_t NAME_WIDTH = 40;

// "SUB/readme.txt" and "sub\README.TXT" name the same entry.
std::string archive_name_key(const std::string& name) {
  std::string key = dos_upper(name);
  for (char& c : key) {
    if (c == '/') c = '\\';
  }
  return key;
}

// Empty, or a warning when DOS could not run a DOS kit by the name it is
// written under: DOS starts a program only by an 8 + 3 name ending in .EXE.
std::string dos_kit_name_warning(const std::string& out) {
  const std::string name = dos_upper(std::filesystem::path(out).filename().string());
  if (dos_name_problem(name).empty() && name.ends_with(".EXE")) return {};
  return out + ": DOS runs a program only by a name such as SETUP.EXE (at most 8 characters, then .EXE); "
               "rename the kit before it goes to DOS";
}

// A comment file as the extractor shows it: in code page 437 with CR LF
// line ends.
std::string read_comment(const std::string& file, CommentEncoding encoding, std::vector<std::string>& problems) {
  std::string error;
  const std::vector<uint8_t> bytes = read_whole_file(file, error);
  if (!error.empty()) {
    problems.push_back(error);
    return {};
  }
  std::string text(bytes.begin(), bytes.end());
  if (encoding == CommentEncoding::UTF8) {
    Cp437Text converted = cp437_from_utf8(text);
    for (const std::string& place : converted.errors) problems.push_back(file + ": " + place);
    text = std::move(converted.bytes);
  }
  return dos_comment_text(text);
}

// The archive comment stands above "Continue?", which takes the 25th and
// last row of a DOS screen.
void warn_of_a_tall_comment(const std::string& file, const std::string& comment) {
  constexpr size_t ROWS_ABOVE_QUESTION = 24;
  if (const size_t rows = screen_rows(comment); rows > ROWS_ABOVE_QUESTION) {
    std::fprintf(stderr,
                 "meldor-pack: warning: %s: %zu lines on a DOS screen, which shows %zu above the question; "
                 "the first scroll away unread\n",
                 file.c_str(), rows, ROWS_ABOVE_QUESTION);
  }
}

std::string figures(const std::string& method, const std::string& packed, const std::string& original,
                    const std::string& ratio) {
  char text[64];
  std::snprintf(text, sizeof text, "%-7s %9s %9s %5s", method.c_str(), packed.c_str(), original.c_str(), ratio.c_str());
  return text;
}

void print_entry_line(const std::string& name, uint8_t method, uint64_t packed, uint64_t original) {
  std::fputs(table_row(name, NAME_WIDTH,
                       figures(method_text(method), std::to_string(packed), std::to_string(original),
                               ratio_text(packed, original)))
                 .c_str(),
             stdout);
}

struct KitText {
  std::string archive_comment;  // empty when there is none
  bool has_archive_comment = false;
  std::map<std::string, std::vector<std::string>> entry_comments;  // by archive_name_key
};

KitText read_comments(const CreateOptions& options, const InputSet& inputs, std::vector<std::string>& problems) {
  KitText text;
  if (options.comment_file) {
    text.archive_comment = read_comment(*options.comment_file, options.comment_encoding, problems);
    warn_of_a_tall_comment(*options.comment_file, text.archive_comment);
    text.has_archive_comment = true;
  }
  for (const auto& [name, file] : options.entry_comments) {
    text.entry_comments[archive_name_key(name)].push_back(read_comment(file, options.comment_encoding, problems));
  }
  std::set<std::string> entry_names;
  for (const InputFile& input : inputs.files) entry_names.insert(input.stored_path + input.name);
  for (const auto& [name, comments] : text.entry_comments) {
    if (!entry_names.count(name)) problems.push_back("--entry-comment " + name + ": no such entry");
  }
  return text;
}

int create_archive(const CreateOptions& options) {
  if (std::string problem = output_target_problem(options.out); !problem.empty()) {
    std::error_code error;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(options.out, error))) {
      problem += " (the kit to write comes first: create OUT INPUT...)";
    }
    return fail(problem);
  }
  InputSet inputs = collect_inputs(options.inputs, options.out, options.excludes);
  if (const std::string warning = options.stub_kind == StubKind::DOS ? dos_kit_name_warning(options.out) : "";
      !warning.empty()) {
    std::fprintf(stderr, "meldor-pack: warning: %s\n", warning.c_str());
  }
  for (const std::string& warning : inputs.warnings) std::fprintf(stderr, "meldor-pack: warning: %s\n", warning.c_str());
  std::vector<std::string>& problems = inputs.problems;
  const KitText text = read_comments(options, inputs, problems);
  const StubProgram stub = load_stub(options.stub_kind, options.stub_file);
  if (!stub.error.empty()) problems.push_back(stub.error);
  JoinedProgram program;
  if (stub.error.empty() && options.stub_kind != StubKind::NONE) {
    program = patched_stub(stub.bytes, options.switches);
    if (!program.error.empty()) problems.push_back(program.error);
  }
  if (!problems.empty()) {
    std::string report = "cannot create " + options.out + ":";
    for (const std::string& line : problems) report += "\n  " + line;
    return fail(report);
  }

  NewFile out(options.out, options.stub_kind != StubKind::NONE);
  if (!out.error().empty()) return fail(out.error());
  uint64_t kit_size = 0;
  const auto write = [&out, &kit_size](std::span<const uint8_t> bytes) {
    out.write(bytes);
    kit_size += bytes.size();
  };
  write(program.bytes);
  ArchiveWriter writer(write);
  if (text.has_archive_comment) writer.add_archive_comment(text.archive_comment);

  if (!options.quiet) {
    for (const std::string& line : inputs.excluded) std::printf("skipped  %s\n", line.c_str());
    std::fputs(table_row("Name", NAME_WIDTH, figures("Method", "Packed", "Original", "Ratio")).c_str(), stdout);
  }
  uint64_t total_scanned = 0;
  for (const InputFile& input : inputs.files) total_scanned += input.size;
  Progress progress(total_scanned, !options.quiet);
  ParallelPacker packer(inputs.files, options.method, options.effort, options.jobs);
  uint64_t done = 0;
  uint64_t total_original = 0;
  uint64_t total_packed = 0;
  for (size_t index = 0; index < inputs.files.size(); ++index) {
    const InputFile& input = inputs.files[index];
    const std::string name = input.stored_path + input.name;
    progress.show(done, name);
    const PackedFile file = packer.take(index);
    progress.clear();
    if (!file.error.empty()) return fail("cannot create " + options.out + ": " + file.error);
    std::vector<std::string> warnings = file.packed.warnings;
    if (std::string warning = entry_date_warning(options.dates, file.modified); !warning.empty()) {
      warnings.push_back(std::move(warning));
    }
    for (const std::string& warning : warnings) {
      std::fprintf(stderr, "meldor-pack: warning: %s: %s\n", input.source.string().c_str(), warning.c_str());
    }
    EntryFields fields{file.packed.method, input.name,         input.stored_path, entry_stamp(options.dates, file.modified),
                       file.crc,           file.original_size, {}};
    if (const auto found = text.entry_comments.find(name); found != text.entry_comments.end()) {
      fields.comments = found->second;
    }
    writer.add_entry(fields, file.packed.bytes);
    if (!options.quiet) print_entry_line(name, file.packed.method, file.packed.bytes.size(), file.original_size);
    done += input.size;
    total_original += file.original_size;
    total_packed += file.packed.bytes.size();
  }
  writer.finish();
  if (const std::string error = out.commit(); !error.empty()) return fail(error);
  if (!options.quiet) {
    const char* kind = options.stub_kind == StubKind::DOS    ? "a DOS self-extractor"
                       : options.stub_kind == StubKind::NONE ? "a bare archive"
                                                             : "a self-extractor";
    std::printf("%s, %llu bytes packed into %llu (%s); %s is %s of %llu bytes\n",
                count_text(inputs.files.size(), "file", "files").c_str(),
                static_cast<unsigned long long>(total_original), static_cast<unsigned long long>(total_packed),
                ratio_text(total_packed, total_original).c_str(), options.out.c_str(), kind,
                static_cast<unsigned long long>(kit_size));
  }
  return EXIT_OK;
}

}  // namespace

int run_create(const Arguments& args) {
  CreateOptions options;
  if (const int usage = parse_create_options(args, std::getenv("SOURCE_DATE_EPOCH"), options)) return usage;
  return create_archive(options);
}

}  // namespace pack
