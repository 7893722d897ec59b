// meldor-pack create: packs files and directories into a self-extractor or a
// raw archive.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "pack/cli/commands.h"
#include "pack/kit/dos_names.h"
#include "pack/kit/entry_dates.h"
#include "pack/platform/file_io.h"
#include "pack/platform/host_system.h"
#include "pack/kit/inputs.h"
#include "pack/kit/kit_program.h"
#include "pack/kit/archive_writer.h"
#include "pack/kit/comment_files.h"
#include "pack/kit/kit_output.h"
#include "pack/kit/parallel_packer.h"
#include "pack/kit/spanning.h"
#include "pack/kit/volume_writing.h"
#include "pack/kit/volumes.h"
#include "pack/cli/options.h"
#include "pack/cli/progress.h"
#include "pack/cli/reports.h"
#include "pack/kit/texts.h"
#include "sfx/archive_format.h"

namespace pack {
namespace {

constexpr size_t NAME_WIDTH = 40;

// Empty, or a warning when DOS could not run a DOS kit by the name it is
// written under: DOS starts a program only by an 8 + 3 name ending in .EXE.
std::string dos_kit_name_warning(const std::string& out) {
  const std::string name = dos_upper(path_text(host_path(out).filename()));
  if (dos_name_problem(name).empty() && name.ends_with(".EXE")) return {};
  return out + ": DOS runs a program only by a name such as SETUP.EXE (at most 8 characters, then .EXE); "
               "rename the kit before it goes to DOS";
}

// The archive comment stands above "Continue?", which takes the 25th and
// last row of a DOS screen.
void warn_of_a_tall_comment(const std::string& file, const std::string& comment) {
  constexpr size_t ROWS_ABOVE_QUESTION = 24;
  if (const size_t rows = screen_rows(comment); rows > ROWS_ABOVE_QUESTION) {
    warn(file + ": " + std::to_string(rows) + " lines on a DOS screen, which shows " +
         std::to_string(ROWS_ABOVE_QUESTION) + " above the question; the first scroll away unread");
  }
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

// One warning for each comment whose characters code page 437 lacks were
// given their usual stand-ins, once however often the file is read.
class StandInWarnings {
 public:
  // The comment's text, after the warning when it is the first for `origin`.
  std::string take(const std::string& origin, Comment&& comment) {
    if (!comment.replaced.empty() && warned_.insert(origin).second) {
      std::string list;
      for (const std::string& replaced : comment.replaced) list += (list.empty() ? "" : ", ") + replaced;
      warn(origin + ": characters that code page 437 lacks, replaced: " + list);
    }
    return std::move(comment.text);
  }

 private:
  std::set<std::string> warned_;
};

KitText read_comments(const CreateOptions& options, const InputSet& inputs, std::vector<std::string>& problems) {
  KitText text;
  StandInWarnings stand_ins;
  const std::optional<std::string> origin = options.comment_text ? std::optional<std::string>("--comment")
                                                                 : options.comment_file;
  if (origin) {
    Comment comment = options.comment_text ? comment_from_text(*options.comment_text, *origin, problems)
                                           : read_comment_file(*origin, options.comment_encoding, problems);
    text.archive_comment = stand_ins.take(*origin, std::move(comment));
    warn_of_a_tall_comment(*origin, text.archive_comment);
    text.has_archive_comment = true;
  }
  for (const auto& [name, file] : options.entry_comments) {
    text.entry_comments[archive_name_key(name)].push_back(
        stand_ins.take(file, read_comment_file(file, options.comment_encoding, problems)));
  }
  std::set<std::string> entry_names;
  for (const InputFile& input : inputs.files) entry_names.insert(input.stored_path + input.name);
  for (const auto& [name, comments] : text.entry_comments) {
    if (!entry_names.count(name)) problems.push_back("--entry-comment " + name + ": no such entry");
  }
  return text;
}

// The archive's path as the extractor joins the destination to it.
constexpr size_t DOS_PATH_LIMIT = 79;

bool has_folders(const InputSet& inputs) {
  return std::any_of(inputs.files.begin(), inputs.files.end(),
                     [](const InputFile& file) { return !file.stored_path.empty(); });
}

// A kit maker who gives no --switches gets a kit that keeps the package's
// folders; --flat or --switches "" makes it flat on purpose.
KitDefaults kit_defaults(const CreateOptions& options, const InputSet& inputs) {
  const bool paths = !options.flat && has_folders(inputs);
  return {options.switches.value_or(paths ? sfx::SWITCH_PATHS : 0), options.destination};
}

// A kit without /P puts every file into the one folder. For a package with
// folders that must be meant (--flat, or --switches ""), and no two of its
// files may then share a name, or one would overwrite the other on install.
void check_flat_kit(const CreateOptions& options, const KitDefaults& defaults, const InputSet& inputs,
                    std::vector<std::string>& problems) {
  if (options.stub_kind == StubKind::NONE || (defaults.switches & sfx::SWITCH_PATHS) || !has_folders(inputs)) return;
  if (!options.flat && options.switches.value_or(0) != 0) {
    const std::string given = switches_text(*options.switches);
    problems.push_back("--switches \"" + given + "\" has no /P, so the kit would put the files of the package's "
                       "folders all into one folder: give --switches \"/P " + given + "\" to keep the folders, or "
                       "--flat for a flat kit");
    return;
  }
  std::map<std::string, const InputFile*> first_of_name;
  for (const InputFile& file : inputs.files) {
    const auto [first, inserted] = first_of_name.emplace(file.name, &file);
    if (inserted) continue;
    problems.push_back("a flat kit puts " + first->second->stored_path + file.name + " (" +
                       path_text(first->second->source) + ") and " + file.stored_path + file.name + " (" +
                       path_text(file.source) + ") into one file " + file.name +
                       ": rename one (DOSPATH=HOSTPATH) or keep the folders (/P)");
  }
}

void check_destination(const std::string& destination, const InputSet& inputs, std::vector<std::string>& problems) {
  if (destination.empty()) return;
  for (const InputFile& file : inputs.files) {
    const std::string path = destination + file.stored_path + file.name;
    if (path.size() > DOS_PATH_LIMIT) {
      problems.push_back("--destination " + destination + ": the entry " + file.stored_path + file.name + " would be " +
                         path + ", " + std::to_string(path.size()) + " characters, more than the " +
                         std::to_string(DOS_PATH_LIMIT) + " DOS allows");
    }
  }
}

struct PackTotals {
  uint64_t original = 0;
  uint64_t packed = 0;
};

// Packs every file in order, shows its line and hands its entry to `take`.
// Returns an error text, empty on success.
std::string pack_entries(const CreateOptions& options, const InputSet& inputs, const KitText& text,
                         const std::function<void(KitEntry&&)>& take, PackTotals& totals) {
  if (!options.quiet) {
    for (const std::string& line : inputs.excluded) std::fputs(verdict_line("skipped", line).c_str(), stdout);
    if (!inputs.junk.empty()) {
      std::string junk = "the usual junk (--keep-junk packs it):";
      for (const std::string& path : inputs.junk) junk += (&path == &inputs.junk.front() ? " " : ", ") + path;
      std::fputs(verdict_line("skipped", junk).c_str(), stdout);
    }
    std::fputs(table_row("Name", NAME_WIDTH, figures("Method", "Packed", "Original", "Ratio")).c_str(), stdout);
  }
  uint64_t total_scanned = 0;
  for (const InputFile& input : inputs.files) total_scanned += input.size;
  Progress progress(total_scanned, !options.quiet);
  ParallelPacker packer(inputs.files, options.method, options.effort, options.jobs);
  uint64_t done = 0;
  for (size_t index = 0; index < inputs.files.size(); ++index) {
    const InputFile& input = inputs.files[index];
    const std::string name = input.stored_path + input.name;
    progress.show(done, name);
    PackedFile file = packer.take(index);
    progress.clear();
    if (!file.error.empty()) return file.error;
    std::vector<std::string> warnings = file.packed.warnings;
    if (std::string warning = entry_date_warning(options.dates, file.modified); !warning.empty()) {
      warnings.push_back(std::move(warning));
    }
    for (const std::string& warning : warnings) warn(path_text(input.source) + ": " + warning);
    KitEntry entry{{file.packed.method, input.name, input.stored_path, entry_stamp(options.dates, file.modified),
                    file.crc, file.original_size, {}},
                   std::move(file.packed.bytes)};
    if (const auto found = text.entry_comments.find(name); found != text.entry_comments.end()) {
      entry.fields.comments = found->second;
    }
    if (!options.quiet) print_entry_line(name, entry.fields.method, entry.data.size(), file.original_size);
    // A report that cannot be written ends the run before more is packed.
    if (std::ferror(stdout)) return STANDARD_OUTPUT_LOST;
    done += input.size;
    totals.original += file.original_size;
    totals.packed += entry.data.size();
    take(std::move(entry));
  }
  return {};
}

std::string size_text(uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

// What the kit does unless the user's command line says otherwise.
std::string defaults_text(const CreateOptions& options, const KitDefaults& defaults) {
  std::string text;
  if (!options.switches && (defaults.switches & sfx::SWITCH_PATHS)) {
    text += "; it extracts with the package's folders (/P stored; --flat for a flat kit)";
  }
  if (!defaults.destination.empty()) text += "; it extracts into " + defaults.destination + " unless the user names a folder";
  return text;
}

// Says what became of each file of an earlier run that the new kit or set
// would be taken for part of (remove_earlier_volumes).
int report_earlier_volumes(const std::filesystem::path& out, size_t first) {
  int result = EXIT_OK;
  for (const EarlierFile& file : remove_earlier_volumes(out, first)) {
    switch (file.fate) {
      case EarlierFile::Fate::LEFT:
        warn(path_text(file.path) + " is left as it was, though its name belongs to the set: keep it off the disks");
        break;
      case EarlierFile::Fate::NOT_REMOVED:
        result = fail(file.problem);
        break;
      case EarlierFile::Fate::REMOVED:
        tell("removed " + path_text(file.path) + ", " + (file.batch ? "the batch file" : "a volume") +
             " of an earlier run that this one does not use");
        break;
    }
  }
  return result;
}

// The volumes of a package too large for one, written with their batch
// file, reported, and put in place all at once or not at all.
int write_volumes(const CreateOptions& options, const KitDefaults& defaults, const KitText& text,
                  const std::vector<uint8_t>& program, const std::vector<KitEntry>& whole, const char* kind,
                  const std::string& summary) {
  VolumeSetRequest request{options.out, options.volume_size, defaults,
                           text.has_archive_comment ? &text.archive_comment : nullptr, options.method,
                           options.effort};
  VolumeSet set = write_volume_set(request, program, whole);
  if (!set.problem.empty()) return fail(set.problem);
  const size_t count = set.volumes.size();
  if (!options.quiet) {
    std::printf("%s; %zu volumes of at most %llu bytes, each %s:\n", summary.c_str(), count,
                static_cast<unsigned long long>(options.volume_size), kind);
    for (const WrittenVolume& volume : set.volumes) {
      std::printf("  %s, %s, %s\n", path_text(volume.path).c_str(), count_text(volume.files, "file", "files").c_str(),
                  size_text(volume.bytes).c_str());
    }
    for (const SpannedFile& file : set.joins) {
      std::printf("  %s%s, larger than a volume, goes in %zu parts, %s to %s, which %s joins after the last disk\n",
                  file.stored_path.c_str(), file.name.c_str(), file.parts, part_name(file.base, 1).c_str(),
                  part_name(file.base, file.parts).c_str(), path_text(set.batch.filename()).c_str());
    }
    std::printf("%s runs them in turn: copy it onto every disk beside its volume, and have users type %s\n",
                path_text(set.batch).c_str(), set.stem.c_str());
  }
  if (standard_output_lost()) return fail("cannot create " + options.out + ": " + STANDARD_OUTPUT_LOST);
  if (std::string error = set.commit(); !error.empty()) return fail(error);
  return report_earlier_volumes(host_path(options.out), count + 1);
}

// The files create reads besides its INPUTs that are OUT under some name:
// the kit takes OUT's place at the end, and one of them would go.
void check_files_read_are_not_out(const CreateOptions& options, std::vector<std::string>& problems) {
  std::vector<std::pair<std::string, const char*>> files;  // the file, the option that names it
  if (options.comment_file) files.emplace_back(*options.comment_file, "--comment-file");
  for (const auto& [name, file] : options.entry_comments) files.emplace_back(file, "--entry-comment");
  if (!options.stub_file.empty()) files.emplace_back(options.stub_file, "--stub");
  const std::optional<FileIdentity> out = file_identity(host_path(options.out));
  for (const auto& [file, option] : files) {
    if (same_file(file_identity(host_path(file)), out)) {
      problems.push_back(file + ": is the output file (given to " + option + ")");
    }
  }
}

int create_archive(const CreateOptions& options) {
  if (std::string problem = output_target_problem(host_path(options.out)); !problem.empty()) {
    std::error_code error;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(host_path(options.out), error))) {
      problem += " (the kit to write comes first: create OUT INPUT...)";
    }
    return fail(problem);
  }
  InputSet inputs = collect_inputs(options.inputs, host_path(options.out), options.input_rules);
  if (const std::string warning = options.stub_kind == StubKind::DOS ? dos_kit_name_warning(options.out) : "";
      !warning.empty()) {
    warn(warning);
  }
  for (const std::string& warning : inputs.warnings) warn(warning);
  std::vector<std::string>& problems = inputs.problems;
  check_files_read_are_not_out(options, problems);
  const KitText text = read_comments(options, inputs, problems);
  const KitDefaults defaults = kit_defaults(options, inputs);
  check_flat_kit(options, defaults, inputs, problems);
  check_destination(defaults.destination, inputs, problems);
  const StubProgram stub = load_stub(options.stub_kind, options.stub_file);
  if (!stub.error.empty()) problems.push_back(stub.error);
  JoinedProgram program;
  if (stub.error.empty() && options.stub_kind != StubKind::NONE) {
    program = patched_stub(stub.bytes, defaults);
    if (!program.error.empty()) {
      if (!options.switches && defaults.switches != 0) {
        program.error += " (the package has folders, so the kit would extract with them: give --flat for a flat kit)";
      }
      problems.push_back(program.error);
    }
  }
  if (!problems.empty()) {
    std::string report = "cannot create " + options.out + ":";
    for (const std::string& line : problems) report += "\n  " + line;
    return fail(report);
  }

  const bool executable = options.stub_kind != StubKind::NONE;
  const char* kind = options.stub_kind == StubKind::DOS    ? "a DOS self-extractor"
                     : options.stub_kind == StubKind::NONE ? "a bare archive"
                                                           : "a self-extractor";
  const std::string* comment = text.has_archive_comment ? &text.archive_comment : nullptr;
  PackTotals totals;
  std::vector<KitEntry> held;
  std::unique_ptr<KitOutput> kit;
  if (options.volume_size == 0) {
    kit = std::make_unique<KitOutput>(host_path(options.out), executable, program.bytes, comment);
    if (!kit->error().empty()) return fail(kit->error());
  }
  const std::string error = pack_entries(options, inputs, text, [&](KitEntry&& entry) {
    if (kit) {
      kit->add(entry);
    } else {
      held.push_back(std::move(entry));
    }
  }, totals);
  if (!error.empty()) return fail("cannot create " + options.out + ": " + error);
  const std::string summary = count_text(inputs.files.size(), "file", "files") + ", " + std::to_string(totals.original) +
                              " bytes packed into " + std::to_string(totals.packed) + " (" +
                              ratio_text(totals.packed, totals.original) + ")" + defaults_text(options, defaults);
  if (options.volume_size != 0) {
    const uint64_t frame = kit_bytes(program.bytes, comment, {});
    if (frame > options.volume_size) {
      return fail("cannot create " + options.out + ": the program and the archive comment alone take " +
                  size_text(frame) + ", more than a volume of " + size_text(options.volume_size));
    }
    if (kit_bytes(program.bytes, comment, held) > options.volume_size) {
      if (defaults.destination.empty()) {
        warn("the volumes have no --destination, so they unpack into the user's current folder (the floppy, when "
             "run from it) unless the user names one");
      }
      std::error_code exists_error;
      if (std::filesystem::exists(host_path(options.out), exists_error)) {
        warn(options.out + ", from an earlier run, is left as it was: keep it off the disks, since DOS runs it before "
             "the batch file of the same name");
      }
      // The volumes' program ends a declined "Continue?" with a level of its
      // own, on which the batch file stops the installation.
      KitDefaults volume_defaults = defaults;
      volume_defaults.declined_level = VOLUME_DECLINED_LEVEL;
      const JoinedProgram volume_program = patched_stub(stub.bytes, volume_defaults);
      if (!volume_program.error.empty()) return fail("cannot create " + options.out + ": " + volume_program.error);
      return write_volumes(options, defaults, text, volume_program.bytes, held, kind, summary);
    }
    kit = std::make_unique<KitOutput>(host_path(options.out), executable, program.bytes, comment);
    if (!kit->error().empty()) return fail(kit->error());
    for (const KitEntry& entry : held) kit->add(entry);
  }
  kit->finish();
  if (!options.quiet) {
    std::printf("%s; %s is %s of %llu bytes%s\n", summary.c_str(), options.out.c_str(), kind,
                static_cast<unsigned long long>(kit->size()),
                options.volume_size != 0 ? ", which fits one volume" : "");
  }
  // The whole report is out before the kit takes its name.
  if (standard_output_lost()) return fail("cannot create " + options.out + ": " + STANDARD_OUTPUT_LOST);
  if (const std::string commit_error = kit->commit(); !commit_error.empty()) return fail(commit_error);
  // A kit for floppies that now fits one disk replaces a set made before.
  return options.volume_size != 0 ? report_earlier_volumes(host_path(options.out), 1) : EXIT_OK;
}

}  // namespace

int run_create(const Arguments& args) {
  CreateOptions options;
  if (const std::string mistake = parse_create_options(args, std::getenv("SOURCE_DATE_EPOCH"), options); !mistake.empty()) {
    return usage_error(mistake);
  }
  return create_archive(options);
}

}  // namespace pack
