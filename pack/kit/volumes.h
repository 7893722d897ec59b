// A package split over floppy disks: which entries go on which disk, the
// names of the volumes, and the batch file that runs them in turn.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pack/kit/spanning.h"

namespace pack {

constexpr size_t NO_ENTRY = SIZE_MAX;

struct VolumePlan {
  std::vector<std::vector<size_t>> volumes;  // entry indices, in ascending order, per volume
  size_t too_large = NO_ENTRY;               // the first entry no volume can hold, if any
};

// First-fit decreasing: the largest entries first, each into the first
// volume with room. `costs` are the bytes each entry adds to a kit;
// `first_room` is what the first volume holds for entries (it also carries
// the archive comment; at most `room`), `room` what each other volume
// holds. The plan has no volumes when an entry is larger than `room`.
VolumePlan plan_volumes(const std::vector<uint64_t>& costs, uint64_t first_room, uint64_t room);

// The volumes of OUT: its stem followed by 1, 2, ... and its extension
// (SETUP.EXE gives SETUP1.EXE, SETUP2.EXE); beside them, the batch file of
// the stem (SETUP.BAT). `problem` tells when the names are no DOS names.
struct VolumeNames {
  std::vector<std::filesystem::path> volumes;
  std::filesystem::path batch;
  std::string problem;
};
VolumeNames volume_names(const std::filesystem::path& out, size_t count);

// The volumes of OUT's stem, from number `first` on, that lie beside OUT
// (those of an earlier, larger set), up to the first number missing.
std::vector<std::filesystem::path> volumes_from(const std::filesystem::path& out, size_t first);

// The batch file's text begins so: a file that does not is not one of ours.
constexpr char VOLUME_BATCH_START[] = "@ECHO OFF\r\nREM Installs the package from its ";

// The exit level with which a volume ends when the user declines its
// "Continue?": not one the extractor sets otherwise, so that the batch file
// can tell it from an error and from an installed disk.
constexpr uint8_t VOLUME_DECLINED_LEVEL = 3;

// The batch file, in CR LF lines, that runs `count` volumes of `stem` in turn
// from the drive and folder it is started from (its name as typed, %0, with
// the volume's number appended; started by its full name, STEM.BAT, it runs
// itself again as STEM from the same place), waits for each next disk, hands
// its own words (a destination, switches) to every volume, stops when one
// ends with an exit level of 1 or more, and says the installation was
// cancelled when the user declined disk 1's "Continue?".
//
// Once every volume ended with 0, so that every part passed its CRC, it
// joins each of `joins` (whose stored_path is where its parts land below
// the destination) with COPY /B and removes the parts. The destination is
// the last of its words under which the first file's first part lies, else
// `destination` (the kit's own, "" for the current folder).
std::string volume_batch(const std::string& stem, size_t count, const std::vector<SpannedFile>& joins = {},
                         const std::string& destination = "");

// The bytes of the batch file on a disk, as a cluster of up to 1,024 bytes
// takes them: every volume leaves this much room for its copy.
uint64_t batch_room(const std::string& batch);

}  // namespace pack
