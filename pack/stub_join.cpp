#include "pack/stub_join.h"

#include <cstddef>

#include "pack/archive_location.h"
#include "sfx/archive_format.h"

namespace pack {

JoinedProgram patched_stub(std::span<const uint8_t> stub, uint8_t switches) {
  const std::vector<size_t> fields = find_image_fields(stub);
  if (fields.empty()) return {{}, "the stub has no self-extractor image fields"};
  if (fields.size() > 1) return {{}, "the stub holds " + std::to_string(fields.size()) + " sets of image fields"};
  if (stub.size() > UINT32_MAX) return {{}, "the stub is too large"};
  JoinedProgram joined{{stub.begin(), stub.end()}, {}};
  uint8_t* field = &joined.bytes[fields.front()];
  sfx::put_le32(field + offsetof(sfx::ImageFields, archive_offset), static_cast<uint32_t>(stub.size()));
  uint8_t& defaults = field[offsetof(sfx::ImageFields, default_switches)];
  if (switches != 0) {
    if ((defaults & sfx::SWITCHES_FIELD) == 0) return {{}, "the stub is older than default switches and takes none"};
    defaults = sfx::SWITCHES_FIELD | switches;
  }
  return joined;
}

}  // namespace pack
