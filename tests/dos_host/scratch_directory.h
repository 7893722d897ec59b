// A fresh working directory for one test, removed afterwards, with local
// time set to UTC so that DOS dates and times compare as written.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dos/host/host_dos.h"

class ScratchDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    previous_ = std::filesystem::current_path();
    char pattern[] = "/tmp/dos_host_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    std::filesystem::current_path(directory_);
    dos::host::MachineConfig config;
    config.capture_console = true;
    dos::host::reset_machine(config);
  }

  void TearDown() override {
    dos::host::reset_machine(dos::host::MachineConfig{});  // closes the test's files
    std::filesystem::current_path(previous_);
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(directory_);
  }

  static void write_host_file(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary) << data;
  }

  static std::string read_host_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static void make_read_only(const std::string& path) { chmod(path.c_str(), 0444); }

  std::filesystem::path directory_;

 private:
  std::filesystem::path previous_;
};
