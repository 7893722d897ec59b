// The free space of the file system in memory, counted as a FAT disk counts
// it: whole clusters of 512 bytes per file, given back when a file shrinks
// or is deleted. DOS reports a full disk by a short count alone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dos/host/host_dos.h"
#include "dos/host/memory_file_system.h"
#include "dos/services.h"

namespace {

class MemoryDiskSpace : public ::testing::Test {
 protected:
  void SetUp() override {
    files_->add_file("SETUP.EXE", std::vector<uint8_t>(5000, 'x'));  // there before the limit: not counted
    files_->limit_free_space(2 * 512 + 100);                          // two clusters
    dos::host::MachineConfig config;
    config.capture_console = true;
    config.file_system = files_;
    dos::host::reset_machine(config);
  }
  void TearDown() override { dos::host::reset_machine(dos::host::MachineConfig{}); }

  static uint16_t create(const char* path) {
    const dos::Result created = dos::create_file(path, dos::ATTR_NORMAL);
    EXPECT_FALSE(created.failed) << path;
    return created.value;
  }
  static uint16_t write(uint16_t handle, size_t count) {
    const std::string data(count, 'a');
    const dos::Result written =
        dos::write_file(handle, reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint16_t>(count));
    EXPECT_FALSE(written.failed) << "a full disk shows in the count alone";
    return written.value;
  }
  size_t size_of(const std::string& path) { return files_->node(path)->data.size(); }

  std::shared_ptr<dos::host::MemoryFileSystem> files_ = std::make_shared<dos::host::MemoryFileSystem>();
};

TEST_F(MemoryDiskSpace, AWriteStoresWhatFitsInTheLastFreeCluster) {
  const uint16_t handle = create("A.BIN");
  EXPECT_EQ(write(handle, 600), 600);
  EXPECT_EQ(write(handle, 600), 1024 - 600);
  EXPECT_EQ(write(handle, 1), 0);
  dos::close_file(handle);
  EXPECT_EQ(size_of("A.BIN"), 1024u);
}

TEST_F(MemoryDiskSpace, EveryFileTakesWholeClusters) {
  const uint16_t small = create("SMALL.TXT");
  EXPECT_EQ(write(small, 1), 1);
  const uint16_t big = create("BIG.BIN");
  EXPECT_EQ(write(big, 1024), 512);
  EXPECT_EQ(write(small, 511), 511) << "the rest of its cluster is the small file's own";
  EXPECT_EQ(write(small, 1), 0);
}

TEST_F(MemoryDiskSpace, DeletingOrCuttingAFileGivesItsClustersBack) {
  uint16_t handle = create("A.BIN");
  EXPECT_EQ(write(handle, 1024), 1024);
  dos::close_file(handle);
  ASSERT_FALSE(dos::delete_file("A.BIN").failed);
  handle = create("B.BIN");
  EXPECT_EQ(write(handle, 1024), 1024);

  ASSERT_FALSE(dos::seek(handle, 100, dos::SEEK_FROM_START).failed);
  EXPECT_EQ(write(handle, 0), 0);  // cuts the file at its position
  const uint16_t other = create("C.BIN");
  EXPECT_EQ(write(other, 1024), 512);
  dos::close_file(other);
  dos::close_file(handle);

  handle = create("B.BIN");  // emptied by the create
  dos::close_file(handle);
  handle = create("D.BIN");
  EXPECT_EQ(write(handle, 600), 512);
}

}  // namespace
