// Where the zip and tar library is missing (Windows, or a build without
// libarchive): convert is refused with the reason, as a command this build
// does not have (a usage error), and --help tells it.
#include "pack/cli/commands.h"
#include "pack/cli/reports.h"
#include "pack/kit/zip_tar.h"

namespace pack {

int run_convert(const Arguments&) { return usage_error(std::string(zip_tar_missing())); }

}  // namespace pack
