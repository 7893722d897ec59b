// meldor-pack join: a stub program and an archive become a self-extractor.
#include "pack/cli/commands.h"
#include "pack/platform/file_io.h"
#include "pack/platform/host_system.h"
#include "pack/kit/kit_program.h"
#include "pack/kit/kit_reading.h"
#include "pack/cli/options.h"
#include "pack/cli/reports.h"

namespace pack {

int run_join(const Arguments& args) {
  JoinOptions options;
  if (const std::string mistake = parse_join_options(args, options); !mistake.empty()) return usage_error(mistake);
  const std::string& out = options.out;
  if (const std::string problem = output_target_problem(host_path(out)); !problem.empty()) return fail(problem);
  // The kit takes OUT's place at the end; over an input, that input would go.
  for (const std::string& input : {options.stub, options.archive}) {
    if (same_file(file_identity(host_path(input)), file_identity(host_path(out)))) {
      return fail(out + " is the same file as " + input + ", one of the files to join; write the kit to another file");
    }
  }

  std::string error;
  const std::vector<uint8_t> stub = read_whole_file(host_path(options.stub), error);
  if (!error.empty()) return fail(error);
  const std::vector<uint8_t> archive = read_whole_file(host_path(options.archive), error);
  if (!error.empty()) return fail(error);
  const ArchiveLocation location = locate_archive(archive);
  if (!location.error.empty()) return fail(options.archive + ": " + location.error);

  const JoinedProgram program = patched_stub(stub, {});
  if (!program.error.empty()) return fail(options.stub + ": " + program.error);
  NewFile file(host_path(out), true);
  file.write(program.bytes);
  file.write(std::span(archive).subspan(location.offset));
  if (const std::string written = file.commit(); !written.empty()) return fail(written);
  return EXIT_OK;
}

}  // namespace pack
