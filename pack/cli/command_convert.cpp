// meldor-pack convert: the kit's files, with their stored paths, dates and
// comments, in a zip, a tar or a compressed tar, through libarchive; of a
// floppy set, every volume's, with the files in parts joined.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "pack/cli/commands.h"
#include "pack/cli/json_documents.h"
#include "pack/cli/kit_own_names.h"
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
namespace fs = std::filesystem;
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
void warn_of_lost_comments(ZipTarFormat format, const std::string& out, const ArchiveInspection& scan) {
  bool entry_comments = false;
  for (const InspectedEntry& entry : scan.entries) entry_comments = entry_comments || !entry.comments.empty();
  if (!scan.archive_comments.empty() && !keeps_archive_comment(format)) {
    warn(out + ": a " + std::string(zip_tar_suffix(format).substr(1)) +
         " has no place for the archive comment; it is not kept (a .zip keeps it)");
  }
  if (entry_comments && !keeps_entry_comments(format)) {
    warn(out + ": entry comments have no place in a " + std::string(zip_tar_suffix(format).substr(1)) +
         "; they are not kept (a .tar keeps them)");
  }
  if (keeps_archive_comment(format) && joined_comments(scan.archive_comments).size() > ZIP_COMMENT_LIMIT) {
    warn(out + ": the archive comment is cut to the " + std::to_string(ZIP_COMMENT_LIMIT) +
         " bytes a zip comment holds");
  }
}

// One kit into OUT, a file or "-" for standard output; the reports go to
// standard error when the conversion goes to standard output.
int convert_one(const std::string& archive_path, const std::string& out, const ConvertOptions& options) {
  const bool to_output = out == "-";
  const std::string shown = to_output ? "standard output" : out;
  std::FILE* const report = to_output ? stderr : stdout;
  if (to_output) {
    if (same_file(archive_identity(archive_path), stream_identity(stdout))) {
      return fail("standard output is the same file as " + archive_shown(archive_path) +
                  ", the kit to convert; send it elsewhere");
    }
  } else {
    if (const std::string problem = output_target_problem(out); !problem.empty()) return fail(problem);
    // The conversion takes OUT's place at the end; over the kit, the kit would go.
    if (same_file(archive_identity(archive_path), file_identity(host_path(out)))) {
      return fail(out + " is the same file as " + archive_shown(archive_path) +
                  ", the kit to convert; write the conversion to another file");
    }
  }
  ArchiveFile archive = open_kit(archive_path);
  if (!archive.error.empty()) return not_a_kit(archive.error);
  EntrySelection selection({}, options.filter);
  keep_chosen_entries(archive.scan, selection);
  const ArchiveInspection& scan = archive.scan;
  warn_of_lost_comments(options.format, shown, scan);

  std::optional<NewFile> file;
  if (!to_output) {
    file.emplace(out, false);
    if (!file->error().empty()) return fail(file->error());
  }
  uint64_t written = 0;
  ZipTarWriter writer(options.format, [&file, &written](std::span<const uint8_t> bytes) {
    written += bytes.size();
    if (file) return file->write(bytes);
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  }, joined_comments(scan.archive_comments));
  size_t converted = 0;
  size_t bad = 0;
  // A verdict on an entry or a damage: a line of text, or with --json a JSON line.
  const auto say = [&](const char* what, const std::string& subject, const std::string& detail) {
    if (options.json) {
      std::fprintf(report, "{\"archive\": %s, \"path\": %s, \"verdict\": %s, \"problem\": %s}\n",
                   json_host_string(archive_path).c_str(), json_host_string(subject).c_str(),
                   json_host_string(what).c_str(), json_host_string(detail).c_str());
    } else {
      std::fputs(verdict_line(what, detail.empty() ? subject : subject + ": " + detail).c_str(), report);
    }
  };
  // The entry as a member, or why it is not one; false when OUT cannot be written.
  auto convert = [&](const InspectedEntry& entry, const std::function<CheckedEntry()>& check) {
    const std::string name = printable(archive_name(entry));
    if (const std::string unsafe = unsafe_path_problem(entry.stored_path, entry.name); !unsafe.empty()) {
      say("refused", name, unsafe);
      ++bad;
      return true;
    }
    const CheckedEntry checked = check();
    if (!checked.problem.empty()) {
      say("BAD", name, checked.problem + ", not converted");
      ++bad;
      return true;
    }
    const DosStamp stamp{sfx::le16(entry.header.date), sfx::le16(entry.header.time)};
    if (!writer.add({member_path(entry), seconds_of_dos_stamp(stamp), checked.bytes, joined_comments(entry.comments)})) {
      return false;
    }
    ++converted;
    if (options.json) say("converted", member_path(entry), "");
    return true;
  };
  // Of a floppy set, the files in parts go in whole, named and dated as
  // their first part says.
  for (const InspectedEntry& entry : scan.entries) {
    if (entry.part.number != 0) continue;
    if (!convert(entry, [&entry] { return check_entry(entry); })) return fail(shown + ": " + writer.error());
  }
  for (const JoinedFile& joined : joined_files(scan)) {
    InspectedEntry whole = *joined.parts.front();
    whole.name = joined.name;
    if (!convert(whole, [&joined] { return check_joined(joined); })) return fail(shown + ": " + writer.error());
  }
  if (!writer.finish()) return fail(shown + ": " + writer.error());
  for (const DamageReport& damage : scan.damage) say("BAD", "", damage_text(damage));
  if (options.json) {
    std::fprintf(report, "{\"archive\": %s, \"summary\": {\"converted\": %zu, \"bad\": %zu, \"damage\": %zu, "
                 "\"out\": %s, \"bytes\": %llu}}\n",
                 json_host_string(archive_path).c_str(), converted, bad, scan.damage.size(),
                 json_host_string(to_output ? "-" : out).c_str(), static_cast<unsigned long long>(written));
  } else if (!options.quiet) {
    std::fprintf(report, "%s converted, %zu bad; %s is %llu bytes\n", count_text(converted, "entry", "entries").c_str(),
                 bad, printable(shown).c_str(), static_cast<unsigned long long>(written));
  }
  if (to_output) {
    if (standard_output_lost()) return fail(STANDARD_OUTPUT_LOST);
  } else {
    // The whole report is out before OUT takes its name.
    if (standard_output_lost()) return fail(out + ": not written: " + STANDARD_OUTPUT_LOST);
    if (const std::string error = file->commit(); !error.empty()) return fail(error);
  }
  if (bad != 0 || !scan.damage.empty()) {
    return fail(archive_path + ": the archive is damaged; what is sound is in " + shown);
  }
  return EXIT_OK;
}

}  // namespace

int run_convert(const Arguments& args) {
  ConvertOptions options;
  if (const std::string mistake = parse_convert_options(args, options); !mistake.empty()) return usage_error(mistake);
  if (!options.each) return convert_one(options.archives.front(), options.out, options);
  // The conversions written, so that two kits of one name do not share one.
  std::map<std::string, std::string> outs;
  int worst = EXIT_OK;
  for (const std::string& path : options.archives) {
    fs::path out = kit_own_place(path, options.keep_folders);
    if (out.empty()) {
      worst = worse_exit(worst, fail(no_own_name_problem(path, options.folder, "not converted", "file")));
      continue;
    }
    out = options.folder / (out += std::string(zip_tar_suffix(options.format)));
    const std::string key = path_text(out.lexically_normal());
    if (const auto earlier = outs.find(key); earlier != outs.end()) {
      worst = worse_exit(worst, fail(path + ": not converted, since " + path_text(out) + " is " + earlier->second +
                                     "'s conversion; convert it alone"));
      continue;
    }
    outs.emplace(key, path);
    if (const std::string error = make_folder(out.parent_path()); !error.empty()) {
      worst = worse_exit(worst, fail(error));
      continue;
    }
    if (options.archives.size() > 1 && !options.quiet && !options.json) std::fputs(archive_heading(path, outs.size() == 1).c_str(), stdout);
    worst = worse_exit(worst, convert_one(path, path_text(out), options));
    std::fflush(stdout);
  }
  return worst;
}

}  // namespace pack
