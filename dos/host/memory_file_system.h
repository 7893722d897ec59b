// A file system held in memory, as the back end of the DOS file services
// for tests and fuzzers: thousands of runs a second, nothing left on the
// host, and every file and its date open to inspection. It answers every
// call as the host back end does (the host layer's tests run on both).
// Names are matched case-blind; a new name is kept as given. Its free space
// may be limited as on a FAT disk: files take whole clusters, directories
// none, and a file that shrinks or goes gives its clusters back.
// Devices may be installed as a driver installs them, and a file may have
// more than one name (a hard link): as on the host, a create never empties
// a file in place but gives the name a new one, so other names of the old
// file keep its bytes.
#pragma once

#include <stdint.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dos/host/file_system.h"

namespace dos::host {

// The bytes of a file that lie outside the file system and are read as
// they are asked for (a kit on the host, which is never held whole). Such a
// file is read-only.
class FileContents {
 public:
  virtual ~FileContents() = default;
  virtual uint64_t size() const = 0;
  // Up to `count` bytes from `position`; fewer only at the end.
  virtual size_t read_at(uint64_t position, uint8_t* buffer, size_t count) const = 0;
};

class MemoryFileSystem : public FileSystem {
 public:
  struct Node {
    std::string name;
    bool directory = false;
    bool read_only = false;
    bool device = false;  // takes every write, reads as empty
    bool searched = true;  // a device that find() finds, as some DOS versions do
    DosStamp stamp = {};
    std::vector<uint8_t> data;
    std::shared_ptr<const FileContents> contents;  // instead of `data`, for a file read from elsewhere
    uint64_t size() const { return contents ? contents->size() : data.size(); }
    std::map<std::string, std::shared_ptr<Node>> children;  // by upper-case name
  };

  // An empty root, which is also the current directory.
  MemoryFileSystem();

  // Set-up and inspection, past DOS's rules. Paths as for the DOS calls:
  // from the current directory, or from the root after a leading separator.
  // Missing directories on the way are made.
  Node& add_directory(const std::string& path);
  Node& add_file(const std::string& path, std::vector<uint8_t> data);
  // A read-only file whose bytes `contents` gives.
  Node& add_file(const std::string& path, std::shared_ptr<const FileContents> contents);
  // Another name for the file at `existing`, as a hard link gives it.
  Node& add_link(const std::string& path, const std::string& existing);
  // A device of this name (no extension), reached in every directory
  // under the name with any extension; what is written to it stays in its
  // data, for inspection. With `searched` false, find() does not find it
  // (opens and creates do), as in DOS versions whose search skips devices.
  Node& install_device(const std::string& name, bool searched = true);
  // The node a path names, or null.
  Node* node(const std::string& path);
  // The directory must exist.
  void change_directory(const std::string& path);
  // From now on the files may take this much more, in whole clusters; a
  // write that would pass it stores what fits in the last cluster it may
  // take. Unlimited until called.
  void limit_free_space(uint64_t bytes);
  // Every node below the root with its path from the root (components
  // joined by backslashes), sorted by path.
  std::vector<std::pair<std::string, const Node*>> listing() const;

  Lookup find(const std::string& path) override;
  Opened open(const std::string& path, uint8_t access_mode) override;
  Opened create(const std::string& path, bool read_only, bool only_new) override;
  uint16_t make_directory(const std::string& path) override;
  uint16_t remove(const std::string& path) override;
  uint16_t rename(const std::string& from, const std::string& to) override;
  Transfer read(int file, uint8_t* buffer, uint16_t count) override;
  Transfer write(int file, const uint8_t* buffer, uint16_t count) override;
  uint16_t truncate(int file) override;
  Position seek(int file, int64_t distance, SeekMethod method) override;
  uint16_t set_stamp(int file, DosStamp stamp) override;
  Result device_information(int file) override;
  void close(int file) override;

 private:
  // Where a path leads: the directory that holds (or would hold) its last
  // component and that component's node, null when it does not exist. A
  // path that ends in "." or ".." names a directory without a holder.
  struct Located {
    uint16_t error;
    Node* holder;
    std::string name;
    Node* node;
  };
  struct OpenNode {
    std::shared_ptr<Node> node;
    int64_t position;
  };

  // Clusters the files take, leaving out `except`.
  uint64_t clusters_used(const Node* except) const;
  Located locate(const std::string& path);
  // The device a last component names, or null.
  std::shared_ptr<Node> device_named(const std::string& component) const;
  Node& add_child(Node& holder, const std::string& name, bool directory);
  OpenNode& open_node(int file);
  Opened open_on(std::shared_ptr<Node> node);

  std::shared_ptr<Node> root_;
  std::vector<Node*> current_;  // the directories from the root to the current one
  std::vector<std::optional<OpenNode>> open_;
  std::optional<uint64_t> cluster_limit_;
  std::map<std::string, std::shared_ptr<Node>> devices_;  // by upper-case name
  std::vector<Node*> walk_;  // locate()'s buffers
  std::string key_;
};

}  // namespace dos::host
