// meldor-pack: builds, inspects, tests and unpacks self-extracting archives.
#include <cstdio>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "pack/cli/command_line.h"
#include "pack/cli/commands.h"
#include "pack/cli/option_table.h"
#include "pack/platform/host_system.h"
#include "pack/cli/reports.h"
#include "pack/cli/usage_text.h"

namespace {

// The licence asks nothing of a binary distribution: a kit that carries
// MELDOR.EXE needs no notice.
constexpr const char* VERSION =
    "meldor-pack " MELDOR_VERSION "\n"
    "Copyright (c) 2026 the Meldor developers. zlib licence: free to use, change and ship,\n"
    "kits included, with no notice needed in what you ship; no warranty.";

int run(const pack::Arguments& words) {
  if (words.empty()) return pack::usage_error("no command given");
  const std::string& command = words.front();
  const pack::Arguments args(words.begin() + 1, words.end());
  if (command == "--help" || command == "-h" || command == "help" || (pack::WINDOWS_COMMAND_LINE && command == "/?")) {
    std::fputs(pack::program_usage().c_str(), stdout);
    return pack::EXIT_OK;
  }
  if (command == "--version") {
    std::puts(VERSION);
    return pack::EXIT_OK;
  }
  if (const std::optional<pack::Command> named = pack::command_named(command);
      named && pack::parse_command_line(*named, args).help) {
    std::fputs(pack::command_usage(*named).c_str(), stdout);
    return pack::EXIT_OK;
  }
  if (command == "create") return pack::run_create(args);
  if (command == "list") return pack::run_list(args);
  if (command == "test") return pack::run_test(args);
  if (command == "extract") return pack::run_extract(args);
  if (command == "join") return pack::run_join(args);
  if (command == "convert") return pack::run_convert(args);
  return pack::usage_error("unknown command '" + command + "'");
}

}  // namespace

int main(int argc, char** argv) {
  // Every failure the commands foresee is reported where it happens; this
  // turns the rest (memory running out, above all) into a message too.
  try {
    const int code = run(pack::start_process(argc, argv));
    // A command that failed has said why; one that did not may still have
    // lost its report.
    if (code == pack::EXIT_OK && pack::standard_output_lost()) return pack::fail(pack::STANDARD_OUTPUT_LOST);
    return code;
  } catch (const std::bad_alloc&) {
    return pack::fail("not enough memory");
  } catch (const std::exception& error) {
    return pack::fail(std::string("unexpected failure: ") + error.what());
  }
}
