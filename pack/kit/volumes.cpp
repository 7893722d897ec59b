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

std::string volume_batch(const std::string& stem, size_t count) {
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
  text += "ECHO All " + total + " disks are installed.\r\n"
          "GOTO END\r\n"
          ":CANCELLED\r\n"
          "ECHO The installation was cancelled: nothing was installed.\r\n"
          "GOTO END\r\n"
          ":FAILED\r\n"
          "ECHO The installation stopped: the disk above ended with an error.\r\n"
          ":END\r\n";
  return text;
}

uint64_t batch_room(const std::string& batch) {
  constexpr uint64_t CLUSTER = 1024;
  return (batch.size() + CLUSTER - 1) / CLUSTER * CLUSTER;
}

}  // namespace pack
