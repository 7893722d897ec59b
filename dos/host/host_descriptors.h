// Reading, writing and moving in the host files that the host back end has
// open. The position of a regular file it opened is kept here, each
// descriptor its own as each DOS handle has, so that a seek from the start
// or the current position costs no system call and a read or write one
// (at the kept position). Every other descriptor (the standard streams, a
// device or pipe opened by its host name) moves by the host's own position.
#pragma once

#include <stdint.h>

#include <unordered_map>

#include "dos/host/file_system.h"

namespace dos::host {

class HostDescriptors {
 public:
  // `regular`: the descriptor is known to be a regular file, at position 0.
  void opened(int fd, bool regular);
  void closed(int fd);

  Transfer read(int fd, uint8_t* buffer, uint16_t count);
  Transfer write(int fd, const uint8_t* buffer, uint16_t count);
  Position seek(int fd, int64_t distance, SeekMethod method);
  // Sets the file's size to its position.
  uint16_t truncate(int fd);

 private:
  // The kept position, or null when the host keeps it. A descriptor that
  // turns out to have no position (a pipe put in the place of a file since
  // it was looked up) is given back to the host.
  int64_t* kept_position(int fd);
  void give_to_host(int fd);

  std::unordered_map<int, int64_t> positions_;
};

}  // namespace dos::host
