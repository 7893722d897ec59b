// meldor-pack test: expands every entry of each archive in memory and checks
// its CRC; of a floppy set, every volume's, and the files in parts joined.
#include <algorithm>
#include <cstdio>

#include "pack/cli/commands.h"
#include "pack/cli/json_documents.h"
#include "pack/kit/entry_choice.h"
#include "pack/kit/kit_reading.h"
#include "pack/kit/volume_sets.h"
#include "pack/cli/options.h"
#include "pack/cli/reports.h"
#include "pack/kit/texts.h"

namespace pack {
namespace {

void print_verdict(const std::string& name, const std::string& problem, bool quiet) {
  if (!problem.empty()) {
    std::fputs(verdict_line("BAD", name + ": " + problem).c_str(), stdout);
  } else if (!quiet) {
    std::fputs(verdict_line("OK", name).c_str(), stdout);
  }
}

void print_program(const ProgramCheck& program, bool quiet) {
  switch (program.kind) {
    case ProgramCheck::NONE: break;
    case ProgramCheck::CARRIED:
      print_verdict("program: the MELDOR.EXE this meldor-pack carries, byte for byte", "", quiet);
      break;
    case ProgramCheck::CHANGED: print_verdict("program", program_problem(program), quiet); break;
    case ProgramCheck::UNKNOWN:
      if (!quiet) std::fputs(verdict_line("unknown", "program: " + program_problem(program)).c_str(), stdout);
      break;
  }
}

void print_text(const ArchiveInspection& scan, const std::vector<EntryVerdict>& verdicts,
                const std::vector<JoinVerdict>& joins, size_t bad, bool quiet) {
  for (const EntryVerdict& verdict : verdicts) {
    const std::string& volume = verdict.entry->volume;
    print_verdict(printable(archive_name(*verdict.entry)) + (volume.empty() ? "" : " (" + printable_path(volume) + ")"),
                  verdict.problem, quiet);
  }
  for (const JoinVerdict& join : joins) {
    print_verdict(printable(join.name) + ", joined from " + std::to_string(join.parts) + " parts", join.problem, quiet);
  }
  for (const DamageReport& damage : scan.damage) std::fputs(verdict_line("BAD", damage_text(damage)).c_str(), stdout);
  std::printf("%s tested, %zu bad, %s\n", count_text(scan.entries.size(), "entry", "entries").c_str(), bad,
              count_text(scan.damage.size(), "damage report", "damage reports").c_str());
}

int test_one(const std::string& path, const TestOptions& options) {
  ArchiveFile archive = open_kit(path);
  if (!archive.error.empty()) {
    if (options.json) print_test_document(path, archive.scan, {}, {}, false, archive.error);
    std::fflush(stdout);
    return not_a_kit(archive.error);
  }
  EntrySelection selection({}, options.filter);
  keep_chosen_entries(archive.scan, selection);
  std::vector<EntryVerdict> verdicts;
  size_t bad = 0;
  for (const InspectedEntry& entry : archive.scan.entries) {
    verdicts.push_back({&entry, check_entry(entry).problem});
    bad += !verdicts.back().problem.empty();
  }
  std::vector<JoinVerdict> joins;
  for (const JoinedFile& file : joined_files(archive.scan)) {
    joins.push_back({file.stored_path + file.name, file.parts.size(), check_joined(file).problem});
    bad += !joins.back().problem.empty();
  }
  // The bytes before the archive are the kit's program, small beside its data.
  const std::vector<uint8_t> program_bytes =
      archive.source ? archive.source->read(0, archive.archive_offset) : std::vector<uint8_t>();
  const ProgramCheck program = check_kit_program(program_bytes, archive.defaults);
  const bool sound = bad == 0 && archive.scan.damage.empty() && program.kind != ProgramCheck::CHANGED;
  if (options.json) {
    print_test_document(path, archive.scan, verdicts, joins, sound, {}, program);
  } else {
    print_program(program, options.quiet);
    print_text(archive.scan, verdicts, joins, bad, options.quiet);
  }
  std::fflush(stdout);
  if (!sound) return fail(path + ": the archive is damaged");
  return EXIT_OK;
}

}  // namespace

int run_test(const Arguments& args) {
  TestOptions options;
  if (const std::string mistake = parse_test_options(args, options); !mistake.empty()) return usage_error(mistake);
  const bool several = options.archives.size() > 1;
  int worst = EXIT_OK;
  size_t sound = 0;
  size_t damaged = 0;
  for (size_t at = 0; at < options.archives.size(); ++at) {
    const std::string& path = options.archives[at];
    if (several && !options.json) std::fputs(archive_heading(path, at == 0).c_str(), stdout);
    const int result = test_one(path, options);
    sound += result == EXIT_OK;
    damaged += result == EXIT_FAILED;
    worst = worse_exit(worst, result);
  }
  if (several && !options.json) {
    std::printf("\n%s tested: %zu sound, %zu damaged, %zu not kits or not read\n",
                count_text(options.archives.size(), "archive", "archives").c_str(), sound, damaged,
                options.archives.size() - sound - damaged);
  }
  return worst;
}

}  // namespace pack
