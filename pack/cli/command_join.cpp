// meldor-pack join: a stub program and an archive become a self-extractor.
#include "pack/cli/commands.h"
#include "pack/platform/file_io.h"
#include "pack/platform/host_system.h"
#include "pack/kit/kit_program.h"
#include "pack/kit/kit_reading.h"
#include "pack/cli/options.h"
#include "pack/cli/reports.h"

namespace pack {

int run_join(const Arguments& all_args) {
  const ArgumentParts parts = split_at_end_of_options(all_args);
  const Arguments& args = parts.options;
  std::vector<std::string> positional;
  std::string out;
  for (size_t at = 0; at < args.size();) {
    const OptionMatch match = take_option_value(args, at, "-o", out);
    if (match == OptionMatch::MISSING_VALUE) return usage_error("-o wants a file");
    if (match == OptionMatch::TAKEN) continue;
    if (is_option(args[at])) return usage_error("unknown option " + args[at] + " for join");
    positional.push_back(args[at++]);
  }
  positional.insert(positional.end(), parts.positional.begin(), parts.positional.end());
  if (positional.size() != 2 || out.empty()) return usage_error("join wants STUB ARCHIVE -o OUT");
  if (const std::string problem = output_target_problem(host_path(out)); !problem.empty()) return fail(problem);

  std::string error;
  const std::vector<uint8_t> stub = read_whole_file(host_path(positional[0]), error);
  if (!error.empty()) return fail(error);
  const std::vector<uint8_t> archive = read_whole_file(host_path(positional[1]), error);
  if (!error.empty()) return fail(error);
  const ArchiveLocation location = locate_archive(archive);
  if (!location.error.empty()) return fail(positional[1] + ": " + location.error);

  const JoinedProgram program = patched_stub(stub, {});
  if (!program.error.empty()) return fail(positional[0] + ": " + program.error);
  NewFile file(host_path(out), true);
  file.write(program.bytes);
  file.write(std::span(archive).subspan(location.offset));
  if (const std::string written = file.commit(); !written.empty()) return fail(written);
  return EXIT_OK;
}

}  // namespace pack
