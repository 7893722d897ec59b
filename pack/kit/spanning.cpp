/*
 * Cuts one packed entry into parts that fit a given room, and writes and reads the record that
 * ties a part to its whole file. split_entry expands the entry and checks its CRC, then packs
 * piece after piece until the data runs out. Only then does it name the parts and fill their
 * records, because the base and the records depend on the final number of parts. The failures it
 * detects come back as the result's error text, to be looked at before the parts are used.
 */
#include "pack/kit/spanning.h"

#include <algorithm>

#include "sfx/archive_format.h"
#include "sfx/crc16.h"

namespace pack {

namespace {

constexpr size_t PART_FIXED_BYTES = 8;  // number, count, whole size, whole CRC

// The parts' base: the name before its dot, or, when one of its parts' names
// (or the join's work files) is taken, six characters of it, ~ and a digit.
std::string part_base(const std::string& name, size_t parts, const std::set<std::string>& taken) {
  const std::string stem = name.substr(0, name.find('.'));
  auto clashes = [&](const std::string& base) {
    if (taken.count(work_name(base, false)) || taken.count(work_name(base, true))) return true;
    for (size_t number = 1; number <= parts; ++number) {
      if (taken.count(part_name(base, number))) return true;
    }
    return false;
  };
  if (!clashes(stem)) return stem;
  for (char digit = '1'; digit <= '9'; ++digit) {
    // MUSICBOX.MOD gives MUSICBOX, and when that clashes MUSICB~1 up to MUSICB~9, never more than
    // eight characters. With all of them taken, the empty result makes split_entry fail.
    const std::string base = stem.substr(0, 6) + "~" + digit;
    if (!clashes(base)) return base;
  }
  return {};
}

sfx::EntryHeader header_of(const KitEntry& entry) {
  sfx::EntryHeader header{};
  header.marker = sfx::ENTRY_MARKER;
  header.method = entry.fields.method;
  sfx::put_le32(header.compressed_size, static_cast<uint32_t>(entry.data.size()));
  sfx::put_le16(header.crc, entry.fields.crc);
  sfx::put_le32(header.original_size, entry.fields.original_size);
  return header;
}

}  // namespace

std::string part_name(const std::string& base, size_t number) {
  // There are just two digits: 7 gives .$07, while 100 would run past '9' in the first one. So
  // split_entry checks MAX_PARTS before it asks for names.
  const char digits[] = {static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10), 0};
  return base + ".$" + digits;
}

std::string work_name(const std::string& base, bool second) { return base + (second ? ".$$$" : ".$00"); }

std::string part_record_data(const PartRecord& part) {
  std::string data(PART_FIXED_BYTES, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(data.data());
  bytes[0] = static_cast<uint8_t>(part.number);
  bytes[1] = static_cast<uint8_t>(part.count);
  sfx::put_le32(bytes + 2, part.whole_size);
  sfx::put_le16(bytes + 6, part.whole_crc);
  return data + part.name;
}

bool read_part_record(std::span<const uint8_t> data, PartRecord& part) {
  if (data.size() <= PART_FIXED_BYTES || data.size() > PART_FIXED_BYTES + sfx::ENTRY_NAME_SIZE - 1) return false;
  part.number = data[0];
  part.count = data[1];
  part.whole_size = sfx::le32(&data[2]);
  part.whole_crc = sfx::le16(&data[6]);
  part.name.assign(data.begin() + PART_FIXED_BYTES, data.end());
  // A count of 0 fails here too, since no number from 1 up lies within it.
  return part.number >= 1 && part.number <= part.count;
}

SplitEntry split_entry(const KitEntry& entry, uint64_t room, MethodRequest method, codecs::Effort effort,
                       const std::set<std::string>& taken) {
  SplitEntry split;
  const Expansion whole = expand_entry(header_of(entry), entry.data);
  // The entry's CRC is copied into every part record as that of the whole file, so data that does
  // not match it must be refused before it is cut up.
  if (whole.status != ExpansionStatus::EXPANDED || !whole.crc_matches) {
    split.error = "its packed data does not expand back";
    return split;
  }
  // The records of a part: the path, the first part's comments, and its
  // part record, whose name is the longest part of it.
  KitEntry part_shape{entry.fields, {}};
  // Only this record's length matters here: the fixed bytes and the name, whatever the numbers
  // say.
  part_shape.fields.part_record = part_record_data({1, 1, 0, 0, entry.fields.name});
  const uint64_t overhead = entry_bytes(part_shape.fields, 0);
  if (room <= overhead) {
    split.error = "a volume has no room for a part of it";
    return split;
  }
  const uint64_t data_room = room - overhead;
  const std::span<const uint8_t> bytes(whole.bytes);
  // A first guess from the ratio the whole file packs to; pieces shrink
  // until they fit.
  uint64_t piece = std::max<uint64_t>(1, data_room * bytes.size() / std::max<size_t>(1, entry.data.size()));
  for (size_t at = 0; at < bytes.size();) {
    uint64_t size = std::min<uint64_t>(piece, bytes.size() - at);
    for (;;) {
      PackedData packed = pack_data({bytes.begin() + at, bytes.begin() + at + size}, method, effort);
      if (!packed.error.empty()) {
        split.error = packed.error;
        return split;
      }
      if (packed.bytes.size() <= data_room) {
        KitEntry part{entry.fields, std::move(packed.bytes)};
        part.fields.method = packed.method;
        part.fields.crc = sfx::crc16_of(bytes.data() + at, size);
        part.fields.original_size = static_cast<uint32_t>(size);
        if (!split.parts.empty()) part.fields.comments.clear();
        split.parts.push_back(std::move(part));
        break;
      }
      // Scales the piece by how far it overshot and takes one percent more off: 2000 bytes that
      // pack to 1250 for a room of 1000 give 1600, then 1584. The smaller piece is kept for the
      // rest of the file, and size - 1 makes each try shorter than the last.
      piece = std::max<uint64_t>(1, size * data_room / packed.bytes.size() * 99 / 100);
      size = std::min(size - 1, piece);
    }
    at += size;
  }
  if (split.parts.size() > MAX_PARTS) {
    split.error = "it would take " + std::to_string(split.parts.size()) + " parts, more than the " +
                  std::to_string(MAX_PARTS) + " a file may be split into";
    return split;
  }
  split.file = {entry.fields.stored_path, entry.fields.name, part_base(entry.fields.name, split.parts.size(), taken),
                split.parts.size()};
  if (split.file.base.empty()) {
    split.error = "its parts find no free names in their folder";
    return split;
  }
  for (size_t number = 1; number <= split.parts.size(); ++number) {
    EntryFields& fields = split.parts[number - 1].fields;
    fields.name = part_name(split.file.base, number);
    fields.part_record = part_record_data(
        {number, split.parts.size(), entry.fields.original_size, entry.fields.crc, entry.fields.name});
  }
  return split;
}

}  // namespace pack
