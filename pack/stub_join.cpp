#include "pack/stub_join.h"

#include "pack/archive_location.h"
#include "sfx/archive_format.h"

namespace pack {

JoinedProgram join_stub(std::span<const uint8_t> stub, std::span<const uint8_t> raw_archive) {
  const std::vector<size_t> fields = find_image_fields(stub);
  if (fields.empty()) return {{}, "the stub has no self-extractor image fields"};
  if (fields.size() > 1) return {{}, "the stub holds " + std::to_string(fields.size()) + " sets of image fields"};
  if (stub.size() > UINT32_MAX) return {{}, "the stub is too large"};
  JoinedProgram joined{{stub.begin(), stub.end()}, {}};
  sfx::put_le32(&joined.bytes[fields.front() + sfx::IMAGE_FIELDS_TAG_SIZE], static_cast<uint32_t>(stub.size()));
  joined.bytes.insert(joined.bytes.end(), raw_archive.begin(), raw_archive.end());
  return joined;
}

}  // namespace pack
