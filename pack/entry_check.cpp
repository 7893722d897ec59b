#include "pack/entry_check.h"

#include "pack/entry_expansion.h"

namespace pack {

CheckedEntry check_entry(const ScannedEntry& entry) {
  const uint8_t method = entry.header.method;
  Expansion expansion = expand_entry(method, entry.data);
  switch (expansion.status) {
    case ExpansionStatus::UNSUPPORTED:
      return {{}, "compression type " + std::to_string(method) + " not supported"};
    case ExpansionStatus::DECODER_FAULT:
      return {{}, "the data does not decode"};
    case ExpansionStatus::EXPANDED:
      break;
  }
  const bool cut_short = entry.data.size() < sfx::le32(entry.header.compressed_size);
  if (expansion.crc != sfx::le16(entry.header.crc)) {
    return {{}, cut_short ? "CRC mismatch, the data is cut short by the end of the file" : "CRC mismatch"};
  }
  return {std::move(expansion.bytes), {}};
}

}  // namespace pack
