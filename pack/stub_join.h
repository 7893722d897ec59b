// Joins a stub program and a raw archive into a self-extractor: the stub's
// bytes, then the archive's, with archive_offset in the stub's image fields
// set to the stub's size.
#pragma once

#include <stdint.h>

#include <span>
#include <string>
#include <vector>

namespace pack {

struct JoinedProgram {
  std::vector<uint8_t> bytes;
  std::string error;  // empty on success
};

JoinedProgram join_stub(std::span<const uint8_t> stub, std::span<const uint8_t> raw_archive);

}  // namespace pack
