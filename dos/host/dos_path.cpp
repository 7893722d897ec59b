#include "dos/host/dos_path.h"

namespace dos::host {

DosPath dos_path(FarPtr<const char> path) {
  std::string text(path);
  if (text.size() >= 2 && text[1] == ':') return {ERROR_INVALID_DRIVE, {}};
  return {0, std::move(text)};
}

}  // namespace dos::host
