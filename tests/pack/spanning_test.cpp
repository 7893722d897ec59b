/*
 * Cuts packed entries into parts that fit a given room, and joins parts back into files. The first
 * half drives split_entry: it expands each part, concatenates the results and reads the part
 * record that ties a part to its file. The second half builds parts by hand, puts them into an
 * ArchiveInspection, and passes them through joined_files and then check_joined. Hand-made parts
 * allow records that disagree with the data, to show that a bad join is refused.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "pack/kit/spanning.h"
#include "pack/kit/volume_sets.h"
#include "sfx/crc16.h"

namespace pack {
namespace {

// The CRC and the original size describe the data before packing, while the entry carries the
// packed bytes. The one comment is there so that the tests can see which part inherits it.
KitEntry packed_entry(const std::string& name, const std::vector<uint8_t>& data) {
  PackedData packed = pack_data(data, MethodRequest::AUTO);
  KitEntry entry{{packed.method, name, "MUSIC\\", {0x1C69, 0x41EA}, sfx::crc16_of(data.data(), data.size()),
                  static_cast<uint32_t>(data.size()), {"shown first"}},
                 std::move(packed.bytes)};
  return entry;
}

TEST(Spanning, PartsFitTheRoomAndJoinedInOrderAreTheFile) {
  // A fixed seed keeps the noise and the text the same from run to run, and with them the number
  // of parts.
  std::mt19937 random(7);
  std::vector<uint8_t> noise(50000);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  std::vector<uint8_t> text;
  while (text.size() < 200000) {
    const std::string line = "line " + std::to_string(random() % 5000) + " of a text that packs well\r\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  const struct {
    std::vector<uint8_t> data;
    uint64_t room;
    // The exact count expected, or 0 where it depends on how well the data packs. For 50000 bytes
    // of noise, two parts in rooms of 20000 hold at most 40000, so a third is needed; a room of
    // 49990 is just too small for one part.
    size_t parts;
  } cases[] = {
      {noise, 20000, 3},  // stored pieces, as large as the room allows
      {noise, 49990, 2},
      {text, 12000, 0},   // packed pieces: more of the file in each than the room
  };
  for (const auto& c : cases) {
    const KitEntry entry = packed_entry("SONG.DAT", c.data);
    // The last argument holds names already in use. The file's own SONG.DAT is among them and must
    // not stop its parts from using the base SONG.
    const SplitEntry split = split_entry(entry, c.room, MethodRequest::AUTO, codecs::Effort::NORMAL, {"SONG.DAT"});
    ASSERT_EQ(split.error, "");
    if (c.parts != 0) {
      EXPECT_EQ(split.parts.size(), c.parts);
    }
    EXPECT_GT(split.parts.size(), 1u);
    EXPECT_EQ(split.file.base, "SONG");
    std::vector<uint8_t> joined;
    for (size_t at = 0; at < split.parts.size(); ++at) {
      const KitEntry& part = split.parts[at];
      // The room covers the whole entry, so the cost of its fields counts along with its data.
      EXPECT_LE(entry_bytes(part.fields, part.data.size()), c.room);
      // Parts are numbered from 1, while the vector counts from 0.
      EXPECT_EQ(part.fields.name, part_name("SONG", at + 1));
      EXPECT_EQ(part.fields.stored_path, "MUSIC\\");
      // The file's comment goes with the first part and is not repeated in the others.
      EXPECT_EQ(part.fields.comments.size(), at == 0 ? 1u : 0u);
      sfx::EntryHeader header{};
      header.method = part.fields.method;
      sfx::put_le32(header.compressed_size, static_cast<uint32_t>(part.data.size()));
      // This is the CRC of the part's own data. The CRC of the whole file travels in the part
      // record and is compared below.
      sfx::put_le16(header.crc, part.fields.crc);
      sfx::put_le32(header.original_size, part.fields.original_size);
      const Expansion expanded = expand_entry(header, part.data);
      ASSERT_TRUE(expanded.crc_matches);
      joined.insert(joined.end(), expanded.bytes.begin(), expanded.bytes.end());
      PartRecord record;
      ASSERT_TRUE(read_part_record({reinterpret_cast<const uint8_t*>(part.fields.part_record.data()),
                                    part.fields.part_record.size()}, record));
      EXPECT_EQ(record.number, at + 1);
      // Each part's record repeats the total count and the whole file's size, CRC and name, so any
      // one part tells what it belongs to.
      EXPECT_EQ(record.count, split.parts.size());
      EXPECT_EQ(record.whole_size, c.data.size());
      EXPECT_EQ(record.whole_crc, entry.fields.crc);
      EXPECT_EQ(record.name, "SONG.DAT");
    }
    EXPECT_EQ(joined, c.data);
  }
}

TEST(Spanning, PartsTakeAnotherBaseWhenTheirNamesAreTaken) {
  std::vector<uint8_t> data(30000, 0);
  for (size_t at = 0; at < data.size(); ++at) data[at] = static_cast<uint8_t>(at * 7919 >> 3);
  const KitEntry entry = packed_entry("SONGBOOK.DAT", data);
  // One clash rules out a base for all parts. SONGBOOK already fills the eight characters of a DOS
  // name, so the replacement drops its last two for "~1". In the last case neither .$00 nor .$$$
  // is a name a part would get, yet both bases are passed over and "~2" is used.
  const struct {
    std::set<std::string> taken;
    std::string base;
  } cases[] = {
      {{}, "SONGBOOK"},
      {{"SONGBOOK.$02"}, "SONGBO~1"},
      {{"SONGBOOK.$00", "SONGBO~1.$$$"}, "SONGBO~2"},
  };
  for (const auto& c : cases) {
    const SplitEntry split = split_entry(entry, 12000, MethodRequest::STORED, codecs::Effort::NORMAL, c.taken);
    ASSERT_EQ(split.error, "");
    EXPECT_EQ(split.file.base, c.base);
    EXPECT_EQ(split.parts.front().fields.name, c.base + ".$01");
  }
}

TEST(Spanning, AFileOfMorePartsThanNamesIsRefused) {
  // 30000 bytes stored in rooms of 300 would take 100 parts even if the fields cost nothing, one
  // more than there are names. That the entry itself was packed smaller does not help, as the
  // pieces are to be stored.
  const KitEntry entry = packed_entry("BIG.DAT", std::vector<uint8_t>(30000, 0x55));
  const SplitEntry split = split_entry(entry, 300, MethodRequest::STORED, codecs::Effort::NORMAL, {});
  EXPECT_NE(split.error.find("more than the 99"), std::string::npos) << split.error;
}

// A stored part of `data` as the walk gives it.
InspectedEntry stored_part(const std::vector<uint8_t>& data, size_t number, size_t count, uint32_t whole_size,
                           uint16_t whole_crc) {
  // The header describes this part alone and is consistent with its data. The whole file's figures
  // go into the part record as given, so a caller can make those wrong and leave the part itself
  // intact.
  InspectedEntry entry{};
  entry.header.marker = sfx::ENTRY_MARKER;
  entry.header.method = sfx::METHOD_STORED;
  sfx::put_le32(entry.header.compressed_size, static_cast<uint32_t>(data.size()));
  sfx::put_le32(entry.header.original_size, static_cast<uint32_t>(data.size()));
  sfx::put_le16(entry.header.crc, sfx::crc16_of(data.data(), data.size()));
  entry.name = part_name("SONG", number);
  set_entry_data(entry, data);
  entry.part = {number, count, whole_size, whole_crc, "SONG.DAT"};
  return entry;
}

TEST(JoinedParts, TheJoinIsTheFileOnlyWhenItsSizeAndCrcAgree) {
  const std::vector<uint8_t> first(3000, 'a');
  const std::vector<uint8_t> second(2000, 'b');
  std::vector<uint8_t> whole = first;
  whole.insert(whole.end(), second.begin(), second.end());
  const uint16_t crc = sfx::crc16_of(whole.data(), whole.size());
  const struct {
    uint32_t size;
    uint16_t crc;
    const char* problem;  // part of the problem, "" for none
  } cases[] = {
      {5000, crc, ""},
      {5000, static_cast<uint16_t>(crc ^ 1), "do not give the file's size and CRC"},
      {4999, crc, "more than the 4999 bytes"},  // refused before the second part is expanded
      {sfx::MAX_ORIGINAL_SIZE + 1, crc, "more than the"},
  };
  for (const auto& c : cases) {
    ArchiveInspection scan;
    // The second part is put first on purpose, so the order seen below must come from the part
    // numbers.
    scan.entries = {stored_part(second, 2, 2, c.size, c.crc), stored_part(first, 1, 2, c.size, c.crc)};
    const std::vector<JoinedFile> files = joined_files(scan);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].parts[0]->part.number, 1u);  // in their order, wherever the volumes hold them
    const CheckedEntry joined = check_joined(files[0]);
    // An empty problem text means that the join is expected to succeed.
    if (*c.problem == 0) {
      EXPECT_EQ(joined.problem, "");
      EXPECT_EQ(joined.bytes, whole);
    } else {
      EXPECT_NE(joined.problem.find(c.problem), std::string::npos) << joined.problem;
    }
  }
  // a file with a part missing is not joined at all
  ArchiveInspection scan;
  // The record says two parts, and just number 1 is present.
  scan.entries = {stored_part(first, 1, 2, 5000, crc)};
  EXPECT_TRUE(joined_files(scan).empty());
}

}  // namespace
}  // namespace pack
