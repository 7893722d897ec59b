// The method 10 entries of the acceptance cases: every one expands to its
// header's size and CRC-16, and the sizes case to the files it expects.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <string>

#include "lzw_rle_split_plans.h"
#include "sfx/archive_format.h"
#include "sfx/crc16.h"
#include "sha256.h"
#include "test_files.h"

namespace lzw_rle_test {
namespace {

using Bytes = std::vector<uint8_t>;
using test_support::sha256_hex;

using test_support::read_file;

struct Entry {
  std::string name;
  uint32_t original_size;
  uint16_t crc;
  Bytes data;
};

// The method 10 entries of a raw archive, walked header by header up to the
// end marker or the first header that does not fit.
std::vector<Entry> method10_entries(const Bytes& archive) {
  std::vector<Entry> entries;
  size_t pos = 0;
  while (pos + sfx::ENTRY_HEADER_SIZE <= archive.size() && archive[pos] == sfx::ENTRY_MARKER &&
         archive[pos + 1] != sfx::METHOD_END) {
    sfx::EntryHeader header;
    std::copy_n(&archive[pos], sizeof header, reinterpret_cast<uint8_t*>(&header));
    uint32_t size = sfx::le32(header.compressed_size);
    size_t data_start = pos + sfx::ENTRY_HEADER_SIZE;
    if (size > archive.size() - data_start) break;
    if (header.method == sfx::METHOD_LZW_RLE) {
      entries.push_back({std::string(header.name, strnlen(header.name, sizeof header.name)),
                         sfx::le32(header.original_size), sfx::le16(header.crc),
                         Bytes(&archive[data_start], &archive[data_start] + size)});
    }
    pos = data_start + size;
  }
  return entries;
}

// "NAME": {"size": N, "sha256": "HEX"} of the case's expected files, by the
// name after the last backslash.
std::map<std::string, std::pair<size_t, std::string>> expected_files(const std::string& json) {
  std::map<std::string, std::pair<size_t, std::string>> files;
  std::regex file(R"re("(?:[^"\\]|\\\\)*?\\\\([^"\\]+)":\s*\{\s*"size":\s*(\d+),\s*"sha256":\s*"([0-9a-f]{64})")re");
  for (std::sregex_iterator it(json.begin(), json.end(), file), end; it != end; ++it) {
    files[(*it)[1]] = {std::stoul((*it)[2]), (*it)[3]};
  }
  return files;
}

codecs::StepRun expand(const Entry& entry) {
  // The extraction loop's sizes with the buffers the cases assume.
  return codecs::run_lzw_rle(entry.data, codecs::extractor_plan());
}

TEST(LzwRleAcceptance, SizesCaseExpandsToTheExpectedFiles) {
  const std::filesystem::path dir = MELDOR_VECTORS_DIR;
  std::vector<Entry> entries = method10_entries(read_file(dir / "sizes_m10.archive"));
  Bytes json_bytes = read_file(dir / "sizes_m10.json");
  auto expected = expected_files(std::string(json_bytes.begin(), json_bytes.end()));
  ASSERT_EQ(entries.size(), 7u);
  ASSERT_EQ(expected.size(), 7u);
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    ASSERT_EQ(expected.count(entry.name), 1u);
    codecs::StepRun decoded = expand(entry);
    EXPECT_TRUE(decoded.done);
    EXPECT_EQ(decoded.output.size(), expected[entry.name].first);
    EXPECT_EQ(sha256_hex(decoded.output), expected[entry.name].second);
  }
}

TEST(LzwRleAcceptance, EveryMethod10EntryMatchesItsHeader) {
  int checked = 0;
  for (const auto& file : std::filesystem::directory_iterator(MELDOR_VECTORS_DIR)) {
    if (file.path().extension() != ".archive") continue;
    for (const Entry& entry : method10_entries(read_file(file.path()))) {
      SCOPED_TRACE(file.path().filename().string() + " " + entry.name);
      codecs::StepRun decoded = expand(entry);
      EXPECT_TRUE(decoded.done);
      EXPECT_EQ(decoded.output.size(), entry.original_size);
      EXPECT_EQ(sfx::crc16_of(decoded.output.data(), decoded.output.size()), entry.crc);
      ++checked;
    }
  }
  EXPECT_GE(checked, 15);
}

}  // namespace
}  // namespace lzw_rle_test
