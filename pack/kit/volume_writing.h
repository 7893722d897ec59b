// Writing a floppy set: a package too large for one volume planned over
// volumes, a file larger than a volume split into parts, the volumes and
// their batch file written and put in place together; and the files of an
// earlier, larger set removed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "codecs/encoders/encoders.h"
#include "pack/kit/archive_writer.h"
#include "pack/kit/kit_output.h"
#include "pack/kit/kit_program.h"
#include "pack/kit/methods.h"
#include "pack/kit/spanning.h"
#include "pack/platform/file_io.h"

namespace pack {

struct VolumeSetRequest {
  std::string out;  // the kit's name as the user gave it, for the problems' texts
  uint64_t volume_size = 0;
  KitDefaults defaults;  // the kit's switches (/P keeps the parts' folders) and destination
  const std::string* archive_comment = nullptr;  // on volume 1; none when null
  // The parts of a file larger than a volume are packed anew with these.
  MethodRequest method = MethodRequest::AUTO;
  codecs::Effort effort = codecs::Effort::NORMAL;
};

struct WrittenVolume {
  std::filesystem::path path;
  size_t files = 0;
  uint64_t bytes = 0;
};

// A set written whole but not yet in place: its files take their names only
// when committed, and are removed when it goes uncommitted.
struct VolumeSet {
  std::string problem;  // empty when the set is written
  std::string stem;     // what users type to run the batch file
  std::vector<WrittenVolume> volumes;
  std::vector<SpannedFile> joins;  // the files in parts, which the batch file joins
  std::filesystem::path batch;
  std::vector<std::unique_ptr<KitOutput>> kits;
  std::unique_ptr<NewFile> batch_file;

  // Every volume, then the batch file; returns an error text, empty on
  // success.
  std::string commit();
};

// The volumes of `whole` with `program`, planned so that each takes at most
// request.volume_size bytes beside a copy of the batch file, then written
// all at once with their batch file, or not at all.
VolumeSet write_volume_set(const VolumeSetRequest& request, const std::vector<uint8_t>& program,
                           const std::vector<KitEntry>& whole);

// A file of an earlier run beside a new kit or set that DOS or a user would
// take for part of it: the volumes of OUT's stem from `first` on, and, when
// the new kit is a single one (`first` is 1), the set's batch file. Each that
// meldor-pack made is removed; any other is left.
struct EarlierFile {
  enum class Fate { REMOVED, LEFT, NOT_REMOVED };
  std::filesystem::path path;
  bool batch = false;
  Fate fate = Fate::LEFT;
  std::string problem;  // why a file of ours was NOT_REMOVED
};
std::vector<EarlierFile> remove_earlier_volumes(const std::filesystem::path& out, size_t first);

}  // namespace pack
