// meldor-pack convert: the kit's files, with their stored paths, dates and
// comments, in a zip, a tar or a compressed tar, through libarchive; of a
// floppy set, every volume's, with the files in parts joined.
#include <cstdio>
#include <functional>

#include "pack/cli/commands.h"
#include "pack/kit/dates.h"
#include "pack/kit/entry_choice.h"
#include "pack/kit/safe_paths.h"
#include "pack/platform/file_io.h"
#include "pack/platform/host_system.h"
#include "pack/kit/kit_reading.h"
#include "pack/kit/volume_sets.h"
#include "pack/cli/options.h"
#include "pack/cli/reports.h"
#include "pack/kit/texts.h"
#include "pack/kit/zip_tar.h"

namespace pack {
namespace {

// Comments one after the other, as the extractor shows them, in UTF-8.
std::string joined_comments(const std::vector<std::string>& comments) {
  std::string text;
  for (const std::string& comment : comments) {
    if (!text.empty()) text += "\r\n";
    text += utf8_of_cp437(comment);
  }
  return text;
}

// The stored path and name as extract writes them, with '/' between the
// components, in UTF-8.
std::string member_path(const InspectedEntry& entry) {
  std::string path;
  for (const std::string& component : dos_path_components(entry.stored_path, entry.name)) {
    if (!path.empty()) path += '/';
    path += utf8_of_cp437(component);
  }
  return path;
}

// Says which comments the format has no place for.
void warn_of_lost_comments(const ConvertOptions& options, const ArchiveInspection& scan) {
  bool entry_comments = false;
  for (const InspectedEntry& entry : scan.entries) entry_comments = entry_comments || !entry.comments.empty();
  if (!scan.archive_comments.empty() && !keeps_archive_comment(options.format)) {
    warn(options.out + ": a tar has no place for the archive comment; it is not kept (a .zip keeps it)");
  }
  if (entry_comments && !keeps_entry_comments(options.format)) {
    warn(options.out + ": entry comments have no place in the zip; they are not kept (a .tar keeps them)");
  }
  if (keeps_archive_comment(options.format) && joined_comments(scan.archive_comments).size() > ZIP_COMMENT_LIMIT) {
    warn(options.out + ": the archive comment is cut to the " + std::to_string(ZIP_COMMENT_LIMIT) +
         " bytes a zip comment holds");
  }
}

}  // namespace

int run_convert(const Arguments& args) {
  ConvertOptions options;
  if (const std::string mistake = parse_convert_options(args, options); !mistake.empty()) return usage_error(mistake);
  if (const std::string problem = output_target_problem(options.out); !problem.empty()) return fail(problem);
  // The conversion takes OUT's place at the end; over the kit, the kit would go.
  if (same_file(archive_identity(options.archive), file_identity(host_path(options.out)))) {
    return fail(options.out + " is the same file as " + archive_shown(options.archive) +
                ", the kit to convert; write the conversion to another file");
  }
  ArchiveFile archive = open_kit(options.archive);
  if (!archive.error.empty()) return not_a_kit(archive.error);
  EntrySelection selection({}, options.filter);
  keep_chosen_entries(archive.scan, selection);
  const ArchiveInspection& scan = archive.scan;
  warn_of_lost_comments(options, scan);

  NewFile out(options.out, false);
  if (!out.error().empty()) return fail(out.error());
  uint64_t written = 0;
  ZipTarWriter writer(options.format, [&out, &written](std::span<const uint8_t> bytes) {
    written += bytes.size();
    return out.write(bytes);
  }, joined_comments(scan.archive_comments));
  size_t converted = 0;
  size_t bad = 0;
  // The entry as a member, or why it is not one; false when OUT cannot be written.
  auto convert = [&](const InspectedEntry& entry, const std::function<CheckedEntry()>& check) {
    const std::string name = printable(archive_name(entry));
    if (const std::string unsafe = unsafe_path_problem(entry.stored_path, entry.name); !unsafe.empty()) {
      std::fputs(verdict_line("refused", name + ": " + unsafe).c_str(), stdout);
      ++bad;
      return true;
    }
    const CheckedEntry checked = check();
    if (!checked.problem.empty()) {
      std::fputs(verdict_line("BAD", name + ": " + checked.problem + ", not converted").c_str(), stdout);
      ++bad;
      return true;
    }
    const DosStamp stamp{sfx::le16(entry.header.date), sfx::le16(entry.header.time)};
    if (!writer.add({member_path(entry), seconds_of_dos_stamp(stamp), checked.bytes, joined_comments(entry.comments)})) {
      return false;
    }
    ++converted;
    return true;
  };
  // Of a floppy set, the files in parts go in whole, named and dated as
  // their first part says.
  for (const InspectedEntry& entry : scan.entries) {
    if (entry.part.number != 0) continue;
    if (!convert(entry, [&entry] { return check_entry(entry); })) return fail(options.out + ": " + writer.error());
  }
  for (const JoinedFile& file : joined_files(scan)) {
    InspectedEntry whole = *file.parts.front();
    whole.name = file.name;
    if (!convert(whole, [&file] { return check_joined(file); })) return fail(options.out + ": " + writer.error());
  }
  if (!writer.finish()) return fail(options.out + ": " + writer.error());
  for (const DamageReport& damage : scan.damage) std::fputs(verdict_line("BAD", damage_text(damage)).c_str(), stdout);
  if (!options.quiet) {
    std::printf("%s converted, %zu bad; %s is %llu bytes\n", count_text(converted, "entry", "entries").c_str(), bad,
                options.out.c_str(), static_cast<unsigned long long>(written));
  }
  // The whole report is out before OUT takes its name.
  if (standard_output_lost()) return fail(options.out + ": not written: " + STANDARD_OUTPUT_LOST);
  if (const std::string error = out.commit(); !error.empty()) return fail(error);
  if (bad != 0 || !scan.damage.empty()) return fail(options.archive + ": the archive is damaged; what is sound is in " + options.out);
  return EXIT_OK;
}

}  // namespace pack
