#include "pack/kit/volumes.h"

#include <algorithm>
#include <numeric>

#include "pack/kit/dos_names.h"
#include "pack/platform/host_system.h"

namespace pack {

VolumePlan plan_volumes(const std::vector<uint64_t>& costs, uint64_t first_room, uint64_t room) {
  VolumePlan plan;
  std::vector<size_t> order(costs.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&costs](size_t a, size_t b) { return costs[a] > costs[b]; });
  std::vector<uint64_t> left;
  for (const size_t entry : order) {
    if (costs[entry] > room) {
      plan.volumes.clear();
      plan.too_large = entry;
      return plan;
    }
    // A new volume always has room, but the first, which also carries the
    // comment, may not.
    size_t volume = 0;
    for (;; ++volume) {
      if (volume == left.size()) {
        left.push_back(volume == 0 ? first_room : room);
        plan.volumes.emplace_back();
      }
      if (left[volume] >= costs[entry]) break;
    }
    left[volume] -= costs[entry];
    plan.volumes[volume].push_back(entry);
  }
  for (std::vector<size_t>& volume : plan.volumes) std::sort(volume.begin(), volume.end());
  return plan;
}

VolumeNames volume_names(const std::filesystem::path& out, size_t count) {
  VolumeNames names;
  const std::string stem = path_text(out.stem());
  const std::string extension = path_text(out.extension());
  for (size_t number = 1; number <= count; ++number) {
    names.volumes.push_back(out.parent_path() / host_path(stem + std::to_string(number) + extension));
  }
  const bool lower = std::any_of(extension.begin(), extension.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  names.batch = out.parent_path() / host_path(stem + (lower ? ".bat" : ".BAT"));
  const std::string last = dos_upper(path_text(names.volumes.back().filename()));
  if (const std::string why = dos_name_problem(last); !why.empty()) {
    names.problem = "the last of " + std::to_string(count) + " volumes would be " + last + ", not a DOS name (" + why +
                    "): give OUT a shorter name";
  }
  return names;
}

std::vector<std::filesystem::path> volumes_from(const std::filesystem::path& out, size_t first) {
  std::vector<std::filesystem::path> found;
  const std::string stem = path_text(out.stem());
  const std::string extension = path_text(out.extension());
  for (size_t number = first;; ++number) {
    const std::filesystem::path volume = out.parent_path() / host_path(stem + std::to_string(number) + extension);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(volume, error))) return found;
    found.push_back(volume);
  }
}

namespace {

constexpr char JOIN_FOLDER[] = "%MELDOR_AT%";

// The lines that join `file`'s parts in the folder JOIN_FOLDER names, going
// to NOJOIN<label> when a part is missing or a step left no file.
std::string join_lines(const SpannedFile& file, const std::string& label) {
  const std::string at = JOIN_FOLDER + file.stored_path;
  const std::string missing = " GOTO NOJOIN" + label + "\r\n";
  std::string text = "ECHO Joining " + file.stored_path + file.name + " from its " + std::to_string(file.parts) +
                     " parts\r\n";
  for (size_t number = 1; number <= file.parts; ++number) {
    text += "IF NOT EXIST " + at + part_name(file.base, number) + missing;
  }
  for (const bool second : {false, true}) {
    const std::string work = at + work_name(file.base, second);
    text += "IF EXIST " + work + " DEL " + work + "\r\n";
  }
  // The parts joined so far pass between the two work files, a new one
  // each time, so that a step that failed leaves no file of its name.
  std::string joined = at + part_name(file.base, 1);
  for (size_t number = 2; number <= file.parts; ++number) {
    const std::string into = at + work_name(file.base, number % 2 != 0);
    text += "COPY /B " + joined + "+" + at + part_name(file.base, number) + " " + into + "\r\n"
            "IF NOT EXIST " + into + missing;
    if (number > 2) text += "DEL " + joined + "\r\n";
    joined = into;
  }
  text += "IF EXIST " + at + file.name + " DEL " + at + file.name + "\r\n"
          "REN " + joined + " " + file.name + "\r\n";
  for (size_t number = 1; number <= file.parts; ++number) text += "DEL " + at + part_name(file.base, number) + "\r\n";
  return text;
}

// What the user is told when `file` was not joined.
std::string unjoined_lines(const SpannedFile& file, const std::string& label) {
  // A DOS line holds 127 characters.
  constexpr size_t PARTS_SHOWN = 6;
  std::string copy = "COPY /B " + part_name(file.base, 1);
  for (size_t number = 2; number <= std::min(file.parts, PARTS_SHOWN); ++number) {
    copy += '+';
    copy += part_name(file.base, number);
  }
  if (file.parts > PARTS_SHOWN) copy += "+... (up to " + part_name(file.base, file.parts) + ")";
  return ":NOJOIN" + label + "\r\n"
         "ECHO The disks are installed, but " + file.stored_path + file.name + " came in " + std::to_string(file.parts) +
         " parts that were not joined.\r\n"
         "ECHO In its folder, type " + copy + " " + file.name + "\r\n"
         "ECHO and then delete the parts.\r\n"
         "GOTO END\r\n";
}

}  // namespace

std::string volume_batch(const std::string& stem, size_t count, const std::vector<SpannedFile>& joins,
                         const std::string& destination) {
  const std::string total = std::to_string(count);
  const std::string words = " %1 %2 %3 %4 %5 %6 %7 %8 %9";
  std::string text =
      VOLUME_BATCH_START + total + " disks, each a kit of its own:\r\n"
      "REM run " + stem + " (or A:" + stem + ") with disk 1 in the drive; a folder or\r\n"
      "REM switches given to it go to every disk.\r\n"
      "IF EXIST %01.EXE GOTO RUN1\r\n"
      // Started as SETUP.BAT, it runs itself again as SETUP from the same
      // place (DOS resolves the ".." of a path by its text).
      "IF EXIST %0\\..\\" + stem + "1.EXE %0\\..\\" + stem + words + "\r\n"
      "ECHO " + stem + "1.EXE is not beside %0: type the drive of disk 1 and " + stem + ", as in A:" + stem + "\r\n"
      "GOTO END\r\n";
  for (size_t number = 1; number <= count; ++number) {
    const std::string n = std::to_string(number);
    if (number > 1) {
      text += ":DISK" + n + "\r\n"
              "IF EXIST %0" + n + ".EXE GOTO RUN" + n + "\r\n"
              "ECHO Insert disk " + n + " of " + total + " (Ctrl-C stops the installation).\r\n"
              "PAUSE\r\n"
              "GOTO DISK" + n + "\r\n";
    }
    text += ":RUN" + n + "\r\n"
            "%0" + n + words + "\r\n";
    // Only disk 1 asks "Continue?"; N there ends it with its own level.
    if (number == 1) {
      const std::string declined = std::to_string(VOLUME_DECLINED_LEVEL);
      text += "IF ERRORLEVEL " + std::to_string(VOLUME_DECLINED_LEVEL + 1) + " GOTO FAILED\r\n"
              "IF ERRORLEVEL " + declined + " GOTO CANCELLED\r\n";
    }
    text += "IF ERRORLEVEL 1 GOTO FAILED\r\n";
  }
  if (!joins.empty()) {
    // The destination the volumes wrote to: the last word under which the
    // first part lies, as "C:\GAME" or as "C:\GAME\" and "A:" give it.
    const std::string first = joins.front().stored_path + part_name(joins.front().base, 1);
    // A test (/T) wrote no parts: there is nothing to join.
    text += "SET MELDOR_AT=\r\n"
            ":FIND\r\n"
            "IF \"%1\"==\"\" GOTO JOIN\r\n"
            "IF \"%1\"==\"/T\" GOTO DONE\r\n"
            "IF \"%1\"==\"/t\" GOTO DONE\r\n"
            "IF EXIST %1\\" + first + " SET MELDOR_AT=%1\\\r\n"
            "IF EXIST %1" + first + " SET MELDOR_AT=%1\r\n"
            "SHIFT\r\n"
            "GOTO FIND\r\n"
            ":JOIN\r\n";
    if (!destination.empty()) text += "IF \"%MELDOR_AT%\"==\"\" SET MELDOR_AT=" + destination + "\r\n";
    for (size_t at = 0; at < joins.size(); ++at) text += join_lines(joins[at], std::to_string(at + 1));
  }
  // The words may hold /T, which tests the disks instead of installing
  // them: the closing lines of a run that went through fit both.
  if (!joins.empty()) text += ":DONE\r\n";
  text += "ECHO All " + total + " disks are done.\r\n"
          "GOTO END\r\n";
  for (size_t at = 0; at < joins.size(); ++at) text += unjoined_lines(joins[at], std::to_string(at + 1));
  text += ":CANCELLED\r\n"
          "ECHO The installation was cancelled: nothing was installed.\r\n"
          "GOTO END\r\n"
          ":FAILED\r\n"
          "ECHO Stopped at the disk above: it ended with an error.\r\n"
          ":END\r\n";
  if (!joins.empty()) text += "SET MELDOR_AT=\r\n";
  return text;
}

uint64_t batch_room(const std::string& batch) {
  constexpr uint64_t CLUSTER = 1024;
  return (batch.size() + CLUSTER - 1) / CLUSTER * CLUSTER;
}

}  // namespace pack
