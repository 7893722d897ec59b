// Damaged kits judged by meldor-pack's inspection and by the extractor
// itself, run in memory on the same bytes: a kit with folders, an archive
// comment and entry comments, cut at every length and changed in single
// bytes of its markers, methods, sizes, CRCs and record lengths.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dos/host/memory_file_system.h"
#include "memory_sfx_run.h"
#include "pack/kit/kit_reading.h"
#include "pack/kit/archive_writer.h"
#include "pack/kit/methods.h"
#include "sfx/archive_format.h"
#include "sfx/crc16.h"

namespace pack {
namespace {

using Bytes = std::vector<uint8_t>;
using Files = std::map<std::string, Bytes>;  // path below the work folder, contents

const char WARNING[] = "Warning!  Encountered bad archive header!";

Bytes text_bytes(const std::string& text) { return {text.begin(), text.end()}; }

Bytes sample_text(size_t size, unsigned seed) {
  Bytes data(size);
  for (size_t at = 0; at < size; ++at) data[at] = static_cast<uint8_t>("abcab cabbage\r\n"[(at * seed + at / 7) % 15]);
  return data;
}

struct SampleFile {
  std::string path;  // stored path, "" or ending in a backslash
  std::string name;
  MethodRequest method;
  Bytes data;
  std::vector<std::string> comments;
};

std::vector<SampleFile> sample_package() {
  return {{"", "SETUP.TXT", MethodRequest::STORED, text_bytes("Run INSTALL.\r\n"), {}},
          {"DOCS\\", "README.TXT", MethodRequest::LZW_RLE, sample_text(700, 3), {"Read me first."}},
          {"DATA\\LEVEL\\", "LEVEL2.LVL", MethodRequest::HUFF_WINDOW, sample_text(900, 5), {}},
          {"DATA\\", "EMPTY.DAT", MethodRequest::STORED, {}, {"Empty on purpose.", "Second comment."}}};
}

// The kit as create makes its archive: entries, end marker, records, closing record.
Bytes sample_kit() {
  Bytes kit;
  ArchiveWriter writer([&kit](std::span<const uint8_t> bytes) { kit.insert(kit.end(), bytes.begin(), bytes.end()); });
  writer.add_archive_comment("The sample game.\r\nEnjoy.");
  for (const SampleFile& file : sample_package()) {
    const PackedData packed = pack_data(file.data, file.method);
    EXPECT_EQ(packed.error, "") << file.name;
    writer.add_entry({packed.method, file.name, file.path, {0x1C69, 0x41EA},
                      sfx::crc16_of(file.data.data(), file.data.size()), static_cast<uint32_t>(file.data.size()),
                      file.comments},
                     packed.bytes);
  }
  writer.finish();
  return kit;
}

// What `test` says: sound when the walk met no damage and every entry
// expands to its size with its CRC.
bool inspected_sound(const Bytes& kit) {
  const ArchiveInspection inspection = inspect_archive(kit, 0);
  if (!inspection.damage.empty()) return false;
  for (const InspectedEntry& entry : inspection.entries) {
    if (!check_entry(entry).problem.empty()) return false;
  }
  return true;
}

struct Extraction {
  int exit_level;
  std::string output;
  Files files;
};

// The extractor with its stored paths, no question, overwriting, in memory.
Extraction extract(const Bytes& kit) {
  auto disk = std::make_shared<dos::host::MemoryFileSystem>();
  test_support::MemorySfxRun run(kit, disk);
  const test_support::SfxOutcome outcome = run.run({"/P", "/N", "/W"}, "");
  Extraction extraction{outcome.exit_code, outcome.output, {}};
  const std::string work = std::string(test_support::MEMORY_WORK_FOLDER) + "\\";
  for (const auto& [path, node] : run.files().listing()) {
    if (!node->directory && path.starts_with(work)) extraction.files[path.substr(work.size())] = node->data;
  }
  return extraction;
}

Files package_files() {
  Files files;
  for (const SampleFile& file : sample_package()) files[file.path + file.name] = file.data;
  return files;
}

struct Layout {
  size_t record_area;               // first byte after the end marker
  std::vector<size_t> record_starts;  // every record header's first byte, the closing one last
};

// The kit's own layout, read from the intact bytes that sample_kit() made.
Layout layout_of(const Bytes& kit) {
  Layout layout{0, {}};
  size_t at = 0;
  while (kit[at + 1] != sfx::METHOD_END) at += sfx::ENTRY_HEADER_SIZE + sfx::le32(&kit[at + 15]);
  layout.record_area = at + 2;
  for (at = layout.record_area; kit[at + 1] != sfx::RECORD_END; at += sfx::RECORD_HEADER_SIZE + sfx::le32(&kit[at + 4])) {
    layout.record_starts.push_back(at);
  }
  layout.record_starts.push_back(at);
  return layout;
}

TEST(KitDamage, IntactKitIsSoundAndExtractsItsPackage) {
  const Bytes kit = sample_kit();
  EXPECT_TRUE(inspected_sound(kit));
  const Extraction extraction = extract(kit);
  EXPECT_EQ(extraction.exit_level, 0) << extraction.output;
  EXPECT_EQ(extraction.files, package_files());
  EXPECT_EQ(extraction.output.find(WARNING), std::string::npos);
}

// Every length short of the whole kit is damage to test and list. The
// extractor warns, and ends with at least 1, exactly where the walk meets
// damage other than a record area without its closing record: a cut at a
// record boundary, or after the first byte of a header (the closing
// record's marker, for all it can tell), leaves a valid archive to it.
TEST(KitDamage, EveryCutIsDamageAndTheExtractorWarnsWhereTheWalkDoes) {
  const Bytes kit = sample_kit();
  const Layout layout = layout_of(kit);
  for (size_t length = 0; length < kit.size(); ++length) {
    const Bytes cut(kit.begin(), kit.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(inspected_sound(cut)) << length;

    const ArchiveInspection inspection = inspect_archive(cut, 0);
    bool walk_warns = false;
    for (const DamageReport& damage : inspection.damage) walk_warns |= !damage_lines(damage).empty();
    const Extraction extraction = extract(cut);
    const bool extractor_warns = extraction.output.find(WARNING) != std::string::npos;
    EXPECT_EQ(extractor_warns, walk_warns) << length << "\n" << extraction.output;

    if (length < layout.record_area) {
      EXPECT_GE(extraction.exit_level, 1) << length;
      continue;
    }
    const bool at_boundary = std::find(layout.record_starts.begin(), layout.record_starts.end(), length) !=
                             layout.record_starts.end();
    const bool after_a_marker = std::find(layout.record_starts.begin(), layout.record_starts.end(), length - 1) !=
                                layout.record_starts.end();
    if (at_boundary || after_a_marker) {
      EXPECT_EQ(extraction.exit_level, 0) << length;
      ASSERT_EQ(inspection.damage.size(), 1u) << length;
      EXPECT_EQ(inspection.damage[0].kind, sfx::WalkDamage::NO_CLOSING_RECORD) << length;
      EXPECT_EQ(inspection.damage[0].pos, at_boundary ? length : length - 1) << length;
    } else {
      EXPECT_EQ(extraction.exit_level, 1) << length;
      ASSERT_EQ(inspection.damage.size(), 1u) << length;
      EXPECT_EQ(inspection.damage[0].kind, sfx::WalkDamage::RECORD_CUT_SHORT) << length;
      // The record the cut falls in.
      const auto next = std::upper_bound(layout.record_starts.begin(), layout.record_starts.end(), length);
      EXPECT_EQ(inspection.damage[0].pos, *(next - 1)) << length;
    }
  }
}

// A path record cut inside its text: the entry it belongs to is not sound,
// whatever its data, so extract does not write it under a wrong name.
TEST(KitDamage, EntryWhosePathIsCutShortIsBad) {
  const Bytes kit = sample_kit();
  const Layout layout = layout_of(kit);
  for (const size_t at : layout.record_starts) {
    if (kit[at + 1] != sfx::RECORD_PATH || sfx::le16(&kit[at + 2]) != 3) continue;
    const Bytes cut(kit.begin(), kit.begin() + static_cast<std::ptrdiff_t>(at + sfx::RECORD_HEADER_SIZE + 4));
    const ArchiveInspection inspection = inspect_archive(cut, 0);
    ASSERT_EQ(inspection.entries.size(), 4u);
    EXPECT_EQ(inspection.entries[2].stored_path, "DATA");
    EXPECT_EQ(check_entry(inspection.entries[2]).problem, "its stored path is cut short by the end of the file");
    for (const size_t other : {0u, 1u, 3u}) EXPECT_EQ(check_entry(inspection.entries[other]).problem, "") << other;
    return;
  }
  FAIL() << "no path record of entry 3";
}

// Byte offsets of the fields a single changed byte is tried in, and the last
// byte of each name field, after the name's zero, which nothing reads.
std::vector<size_t> judged_offsets(const Bytes& kit) {
  const Layout layout = layout_of(kit);
  std::vector<size_t> offsets;
  for (size_t at = 0; at + 2 < layout.record_area; at += sfx::ENTRY_HEADER_SIZE + sfx::le32(&kit[at + 15])) {
    for (const size_t field : {0, 1, 14, 15, 16, 17, 18, 23, 24, 25, 26, 27, 28}) offsets.push_back(at + field);
  }
  offsets.push_back(layout.record_area - 2);  // the end marker
  offsets.push_back(layout.record_area - 1);
  for (const size_t at : layout.record_starts) {
    for (const size_t field : {0, 4, 5, 6, 7}) {
      if (at + field < kit.size()) offsets.push_back(at + field);
    }
  }
  offsets.push_back(kit.size() - 1);  // the closing record's type
  return offsets;
}

// test says sound only when extracting the changed kit gives exactly the
// intact kit's files; and a size that no longer matches the data is damage.
TEST(KitDamage, SoundOnlyWhenExtractingGivesTheIntactFiles) {
  const Bytes kit = sample_kit();
  const Files intact = extract(kit).files;
  ASSERT_EQ(intact, package_files());
  size_t judged = 0;
  size_t sound = 0;
  for (const size_t offset : judged_offsets(kit)) {
    for (const int change : {0x01, 0x02, 0x10, 0x80, 0xFF}) {
      Bytes changed = kit;
      changed[offset] = static_cast<uint8_t>(changed[offset] ^ change);
      const Extraction extraction = extract(changed);
      if (inspected_sound(changed)) {
        ++sound;
        EXPECT_EQ(extraction.files, intact) << "offset " << offset << " ^ " << change;
        EXPECT_EQ(extraction.exit_level, 0) << "offset " << offset << " ^ " << change;
      }
      ++judged;
    }
  }
  // Both verdicts were given, so the rule was put to the test.
  EXPECT_GT(sound, 0u);
  EXPECT_GT(judged - sound, 300u);
}

// A header whose original size no longer matches its data: the extractor
// keeps its rule (the CRC decides), test and extract do not.
TEST(KitDamage, OriginalSizeThatDiffersFromTheDataIsDamage) {
  const Bytes kit = sample_kit();
  for (const uint32_t delta : {1u, 0x100u, 0x10000u}) {
    Bytes changed = kit;
    const size_t field = sfx::ENTRY_HEADER_SIZE + sfx::le32(&kit[15]) + 25;  // the second entry's
    sfx::put_le32(&changed[field], sfx::le32(&changed[field]) + delta);
    EXPECT_FALSE(inspected_sound(changed)) << delta;
    const ArchiveInspection inspection = inspect_archive(changed, 0);
    ASSERT_EQ(inspection.entries.size(), 4u);
    EXPECT_EQ(check_entry(inspection.entries[1]).problem,
              "expands to 700 bytes, not the " + std::to_string(700 + delta) + " its header gives");
    EXPECT_EQ(extract(changed).files, package_files()) << delta;
  }
}

// An entry whose data expands far past the size its header claims is
// stopped there, whatever the data would make.
TEST(KitDamage, ExpansionStopsAtTheClaimedSize) {
  const Bytes big(3'000'000, 'x');
  const PackedData packed = pack_data(big, MethodRequest::HUFF_WINDOW);
  ASSERT_LT(packed.bytes.size(), 100'000u);
  InspectedEntry entry{};
  entry.header.method = packed.method;
  sfx::put_le32(entry.header.compressed_size, static_cast<uint32_t>(packed.bytes.size()));
  sfx::put_le32(entry.header.original_size, 1000);
  set_entry_data(entry, packed.bytes);
  const Expansion expansion = expand_entry(entry.header, packed.bytes);
  EXPECT_EQ(expansion.status, ExpansionStatus::TOO_LONG);
  EXPECT_TRUE(expansion.bytes.empty());
  EXPECT_EQ(check_entry(entry).problem, "expands to more than the 1000 bytes its header gives");
}

}  // namespace
}  // namespace pack
