// The method 11 entries of the acceptance archive sizes_m11: every entry's
// data expands to the size and SHA-256 that the case expects.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "huff_window_decode_driver.h"
#include "huff_window_sample_data.h"
#include "sfx/archive_format.h"
#include "sha256.h"

namespace {

using namespace huff_window_test;
using Bytes = std::vector<uint8_t>;
using test_support::sha256_hex;

const std::string VECTORS = MELDOR_VECTORS_DIR;

struct Expected {
  size_t size;
  std::string sha256;
};

// The expectation of the file OUT\NAME in the case's json.
Expected expected_file(const std::string& json, const std::string& name) {
  std::regex entry("\"OUT\\\\\\\\" + name + "\": \\{\\s*\"size\": (\\d+),\\s*\"sha256\": \"([0-9a-f]{64})\"");
  std::smatch found;
  if (!std::regex_search(json, found, entry)) return {0, ""};
  return {std::stoul(found[1]), found[2]};
}

TEST(HuffWindowArchive, SizesM11EntriesExpandToTheExpectedFiles) {
  const Bytes archive = read_file(VECTORS + "/sizes_m11.archive");
  const Bytes json_bytes = read_file(VECTORS + "/sizes_m11.json");
  ASSERT_FALSE(archive.empty());
  const std::string json(json_bytes.begin(), json_bytes.end());

  size_t at = 0;
  unsigned entries = 0;
  while (at + 2 <= archive.size() && archive[at + 1] != sfx::METHOD_END) {
    ASSERT_LE(at + sfx::ENTRY_HEADER_SIZE, archive.size());
    sfx::EntryHeader header;
    std::copy(archive.begin() + at, archive.begin() + at + sfx::ENTRY_HEADER_SIZE, reinterpret_cast<uint8_t*>(&header));
    ASSERT_EQ(header.marker, sfx::ENTRY_MARKER);
    ASSERT_EQ(header.method, sfx::METHOD_HUFF_WINDOW);
    const size_t data_start = at + sfx::ENTRY_HEADER_SIZE;
    const size_t data_size = sfx::le32(header.compressed_size);
    ASSERT_LE(data_start + data_size, archive.size());
    const Bytes data(archive.begin() + data_start, archive.begin() + data_start + data_size);

    const std::string name(header.name);
    const Expected expected = expected_file(json, name);
    ASSERT_FALSE(expected.sha256.empty()) << name;
    DecodeRun run = decode_whole(data);
    EXPECT_TRUE(run.done) << name;
    EXPECT_EQ(run.output.size(), expected.size) << name;
    EXPECT_EQ(run.output.size(), sfx::le32(header.original_size)) << name;
    EXPECT_EQ(sha256_hex(run.output), expected.sha256) << name;
    // The same bytes with the smallest blocks and offers.
    EXPECT_TRUE(decode_in_steps(data, {1, 0}, {61}).output == run.output) << name;
    at = data_start + data_size;
    ++entries;
  }
  EXPECT_EQ(entries, 7u);
}

TEST(HuffWindowArchive, Sha256OfKnownStrings) {
  EXPECT_EQ(sha256_hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex({'a', 'b', 'c'}), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
