#include "test_disk.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dos/host/memory_file_system.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

class HostTestDisk : public TestDisk {
 public:
  HostTestDisk() : previous_(fs::current_path()) { fs::current_path(folder_.path()); }

  // Out of the folder before it goes.
  ~HostTestDisk() override { fs::current_path(previous_); }

  void write(const std::string& path, const std::string& data) override {
    std::ofstream(path, std::ios::binary) << data;
  }

  std::string read(const std::string& path) override {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  void make_read_only(const std::string& path) override { chmod(path.c_str(), 0444); }
  void make_directories(const std::string& path) override { fs::create_directories(path); }

  std::vector<std::string> listing() override {
    std::vector<std::string> names;
    for (auto& item : fs::recursive_directory_iterator(".")) {
      names.push_back(fs::relative(item.path(), ".").string() + (item.is_directory() ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::shared_ptr<dos::host::FileSystem> file_system() override { return nullptr; }

 private:
  test_support::ScratchFolder folder_{"dos-host-test"};
  fs::path previous_;
};

class MemoryTestDisk : public TestDisk {
 public:
  void write(const std::string& path, const std::string& data) override {
    files_->add_file(path, std::vector<uint8_t>(data.begin(), data.end()));
  }

  std::string read(const std::string& path) override {
    const auto* node = files_->node(path);
    return node == nullptr ? std::string() : std::string(node->data.begin(), node->data.end());
  }

  void make_read_only(const std::string& path) override { files_->node(path)->read_only = true; }
  void make_directories(const std::string& path) override { files_->add_directory(path); }

  std::vector<std::string> listing() override {
    std::vector<std::string> names;
    for (const auto& [path, node] : files_->listing()) {
      std::string name = path;
      std::replace(name.begin(), name.end(), '\\', '/');
      names.push_back(node->directory ? name + "/" : name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::shared_ptr<dos::host::FileSystem> file_system() override { return files_; }

 private:
  std::shared_ptr<dos::host::MemoryFileSystem> files_ = std::make_shared<dos::host::MemoryFileSystem>();
};

}  // namespace

std::string back_end_name(BackEnd back_end) { return back_end == BackEnd::host ? "Host" : "Memory"; }

bool TestDisk::exists(const std::string& path) {
  const std::vector<std::string> names = listing();
  return std::find(names.begin(), names.end(), path) != names.end() || is_directory(path);
}

bool TestDisk::is_directory(const std::string& path) {
  const std::vector<std::string> names = listing();
  return std::find(names.begin(), names.end(), path + "/") != names.end();
}

std::unique_ptr<TestDisk> make_test_disk(BackEnd back_end) {
  if (back_end == BackEnd::host) return std::make_unique<HostTestDisk>();
  return std::make_unique<MemoryTestDisk>();
}

void DiskFixture::set_up(BackEnd back_end) {
  setenv("TZ", "UTC", 1);
  tzset();
  disk_ = make_test_disk(back_end);
  reset({});
}

void DiskFixture::tear_down() {
  dos::host::reset_machine(dos::host::MachineConfig{});  // closes the test's files
  disk_.reset();
}

void DiskFixture::reset(dos::host::MachineConfig config) {
  config.capture_console = true;
  config.file_system = disk_->file_system();
  dos::host::reset_machine(config);
}
