#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pack/kit/parallel_packer.h"
#include "sfx/archive_format.h"
#include "test_files.h"

namespace pack {
namespace {
namespace fs = std::filesystem;

class ParallelPack : public ::testing::Test {
 protected:
  InputFile write_input(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return {path, "", name, bytes.size()};
  }

  const test_support::ScratchFolder scratch_{"parallel-pack"};
  const fs::path folder_ = scratch_.path();
};

// Text, noise and runs of different sizes, so that files finish out of order.
std::vector<uint8_t> sample(size_t number) {
  std::vector<uint8_t> bytes((number % 5 + 1) * 7000 + number);
  std::mt19937 random(static_cast<unsigned>(number));
  for (size_t at = 0; at < bytes.size(); ++at) {
    bytes[at] = number % 3 == 0 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>("line of text\r\n"[at % 14] + (at / 500) % 3);
  }
  return bytes;
}

TEST_F(ParallelPack, ResultsComeInFileOrderAndMatchASingleCore) {
  std::vector<InputFile> files;
  for (size_t number = 0; number < 12; ++number) files.push_back(write_input(std::to_string(number) + ".BIN", sample(number)));
  std::vector<PackedFile> alone;
  {
    ParallelPacker packer(files, MethodRequest::AUTO, codecs::Effort::NORMAL, 1);
    for (size_t index = 0; index < files.size(); ++index) alone.push_back(packer.take(index));
  }
  ParallelPacker packer(files, MethodRequest::AUTO, codecs::Effort::NORMAL, 6);
  for (size_t index = 0; index < files.size(); ++index) {
    const PackedFile file = packer.take(index);
    EXPECT_EQ(file.error, "");
    EXPECT_EQ(file.original_size, files[index].size);
    EXPECT_EQ(file.crc, alone[index].crc);
    EXPECT_EQ(file.packed.method, alone[index].packed.method);
    EXPECT_EQ(file.packed.bytes, alone[index].packed.bytes) << index;
  }
}

TEST_F(ParallelPack, LeavingEarlyStopsTheWorkers) {
  std::vector<InputFile> files;
  for (size_t number = 0; number < 40; ++number) files.push_back(write_input(std::to_string(number) + ".BIN", sample(number)));
  ParallelPacker packer(files, MethodRequest::AUTO, codecs::Effort::NORMAL, 4);
  EXPECT_EQ(packer.take(0).error, "");
  // The destructor must return with most files not begun.
}

TEST_F(ParallelPack, AFileThatGrewPastTheLimitSinceTheScanFails) {
  InputFile input = write_input("GROWN.BIN", {1, 2, 3});
  fs::resize_file(input.source, uint64_t{sfx::MAX_ORIGINAL_SIZE} + 1);
  const PackedFile file = pack_file(input, MethodRequest::STORED, codecs::Effort::NORMAL);
  EXPECT_NE(file.error.find("GROWN.BIN: 30081024 bytes, more than the 30081023 it may hold"), std::string::npos) << file.error;
  fs::resize_file(input.source, sfx::MAX_ORIGINAL_SIZE);
  EXPECT_EQ(pack_file(input, MethodRequest::STORED, codecs::Effort::NORMAL).error, "");
}

TEST_F(ParallelPack, AFileThatVanishedSinceTheScanFails) {
  const InputFile input = write_input("GONE.TXT", {1});
  fs::remove(input.source);
  EXPECT_NE(pack_file(input, MethodRequest::AUTO, codecs::Effort::NORMAL).error.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace pack
