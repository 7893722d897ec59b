// Feeds arbitrary files to meldor-pack's reading of kits: where the archive
// starts, the walk and the check of every entry. Whatever the file holds:
// - nothing faults, and a sound entry holds exactly its header's size;
// - for a bare archive, the damage the walk reports shows, line for line,
//   the warnings and skip counts that the extractor prints when it runs on
//   the same bytes (unless a comment holds those texts itself).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "dos/host/memory_file_system.h"
#include "memory_sfx_run.h"
#include "pack/kit/kit_reading.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_inspection: %s\n%s\n", what, detail.c_str());
  std::abort();
}

bool mentions_a_report(const std::string& text) {
  return text.find("Warning!") != std::string::npos || text.find("Skipped ") != std::string::npos;
}

// The report lines in what the extractor printed.
std::string report_lines(const std::string& printed) {
  static const std::regex report("Warning!  Encountered bad archive header!\r\n|Skipped [0-9]+ bytes\\.\r\n");
  std::string lines;
  for (std::sregex_iterator it(printed.begin(), printed.end(), report), end; it != end; ++it) lines += it->str();
  return lines;
}

void compare_with_the_extractor(const std::vector<uint8_t>& file, const pack::ArchiveInspection& inspection) {
  std::string expected;
  for (const pack::DamageReport& damage : inspection.damage) {
    for (const std::string& line : pack::damage_lines(damage)) expected += line + "\r\n";
  }
  bool comments_mention_reports = false;
  for (const std::string& comment : inspection.archive_comments) comments_mention_reports |= mentions_a_report(comment);
  for (const pack::InspectedEntry& entry : inspection.entries) {
    for (const std::string& comment : entry.comments) comments_mention_reports |= mentions_a_report(comment);
  }
  if (comments_mention_reports) return;
  test_support::MemorySfxRun run(file, std::make_shared<dos::host::MemoryFileSystem>());
  const std::string printed = run.run({"/N", "/W"}, "").output;
  if (report_lines(printed) != expected) fail("the walk's damage differs from the extractor's reports", printed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);
  const pack::ArchiveLocation location = pack::locate_archive(file);
  if (!location.error.empty()) return 0;
  const pack::ArchiveInspection inspection = pack::inspect_archive(file, location.offset);
  for (const pack::InspectedEntry& entry : inspection.entries) {
    const pack::CheckedEntry checked = pack::check_entry(entry);
    if (checked.problem.empty() && checked.bytes.size() != sfx::le32(entry.header.original_size)) {
      fail("a sound entry does not hold its header's size", entry.name);
    }
  }
  // The extractor of the tests reads its archive from the start of its file.
  if (location.offset == 0) compare_with_the_extractor(file, inspection);
  return 0;
}
