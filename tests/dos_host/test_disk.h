// The disk under a host-layer test: a fresh scratch folder of the host file
// system, or a fresh file system in memory; the file tests run on both, so
// that the two back ends answer every DOS call alike. Local time is UTC, so
// DOS dates and times compare as written.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "dos/host/file_system.h"
#include "dos/host/host_dos.h"

enum class BackEnd { host, memory };

std::string back_end_name(BackEnd back_end);
inline void PrintTo(BackEnd back_end, std::ostream* out) { *out << back_end_name(back_end); }

// What a test lays out and looks at, past the DOS calls. Paths are relative
// to the folder the test runs in, with slashes; names exactly as stored.
class TestDisk {
 public:
  virtual ~TestDisk() = default;
  virtual void write(const std::string& path, const std::string& data) = 0;
  virtual std::string read(const std::string& path) = 0;
  virtual void make_read_only(const std::string& path) = 0;
  virtual void make_directories(const std::string& path) = 0;
  // Every file and directory (with a slash after it), sorted.
  virtual std::vector<std::string> listing() = 0;
  // The back end the machine is given: null for the host's own.
  virtual std::shared_ptr<dos::host::FileSystem> file_system() = 0;

  bool exists(const std::string& path);
  bool is_directory(const std::string& path);
};

std::unique_ptr<TestDisk> make_test_disk(BackEnd back_end);

// Sets up the machine on a fresh disk of the given back end, with the
// console captured; tears both down again.
class DiskFixture {
 protected:
  void set_up(BackEnd back_end);
  void tear_down();
  // A fresh machine on the same disk.
  void reset(dos::host::MachineConfig config);
  TestDisk& disk() { return *disk_; }

 private:
  std::unique_ptr<TestDisk> disk_;
};

// A test that runs once on each back end.
class DiskTest : public ::testing::TestWithParam<BackEnd>, protected DiskFixture {
 protected:
  void SetUp() override { set_up(GetParam()); }
  void TearDown() override { tear_down(); }
};

// A test of what only the host file system has.
class HostDiskTest : public ::testing::Test, protected DiskFixture {
 protected:
  void SetUp() override { set_up(BackEnd::host); }
  void TearDown() override { tear_down(); }
};

// Runs the tests of a DiskTest fixture on both back ends.
#define INSTANTIATE_ON_BOTH_BACK_ENDS(fixture)                                                      \
  INSTANTIATE_TEST_SUITE_P(BackEnds, fixture, ::testing::Values(BackEnd::host, BackEnd::memory), \
                           [](const auto& run) { return back_end_name(run.param); })
