#include "pack/entry_check.h"

#include "pack/entry_expansion.h"

namespace pack {

CheckedEntry check_entry(const InspectedEntry& entry) {
  const uint8_t method = entry.header.method;
  const uint32_t original_size = sfx::le32(entry.header.original_size);
  Expansion expansion = expand_entry(method, entry.data, original_size);
  switch (expansion.status) {
    case ExpansionStatus::UNSUPPORTED:
      return {{}, "compression type " + std::to_string(method) + " not supported"};
    case ExpansionStatus::DECODER_FAULT:
      return {{}, "the data does not decode"};
    case ExpansionStatus::TOO_LONG:
      return {{}, "expands to more than the " + std::to_string(original_size) + " bytes its header gives"};
    case ExpansionStatus::EXPANDED:
      break;
  }
  const bool cut_short = entry.data.size() < sfx::le32(entry.header.compressed_size);
  if (expansion.crc != sfx::le16(entry.header.crc)) {
    return {std::move(expansion.bytes),
            cut_short ? "CRC mismatch, the data is cut short by the end of the file" : "CRC mismatch", true};
  }
  if (expansion.bytes.size() != original_size) {
    const std::string problem = "expands to " + std::to_string(expansion.bytes.size()) + " bytes, not the " +
                                std::to_string(original_size) + " its header gives";
    return {std::move(expansion.bytes), problem, true};
  }
  // The data is sound, but where it would go is not.
  if (entry.path_cut_short) return {std::move(expansion.bytes), "its stored path is cut short by the end of the file", true};
  return {std::move(expansion.bytes), {}, true};
}

}  // namespace pack
