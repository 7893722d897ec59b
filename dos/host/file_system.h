// The storage behind the host DOS layer's file services.
//
// The DOS layer (files.cpp, directory.cpp) keeps DOS's rules: handles and
// access modes, what may be opened, written or deleted, the disk-space
// limit, the disk transfer area. A back end only stores directories and
// files under the paths the DOS layer hands it and reports DOS error codes.
// Two exist: the host's own file system, which the programs use, and one in
// memory, which tests and fuzzers choose when they set up the machine.
#pragma once

#include <stdint.h>

#include <string>

#include "dos/dos_stamp.h"
#include "dos/services.h"

namespace dos::host {

// What a path names.
struct NodeInfo {
  std::string name;  // the last component as stored
  bool directory;
  bool read_only;  // also what may not be written for being no regular file (a FIFO, a socket)
  bool device;     // a device, as a driver installs it
  uint32_t size;
  DosStamp stamp;
};

// Outcomes: `error` is 0 or a DOS error code.
struct Lookup {
  uint16_t error;
  NodeInfo info;
};

struct Opened {
  uint16_t error;
  int file;  // the back end's number for the open file
};

struct Transfer {
  uint16_t error;
  uint16_t count;
};

struct Position {
  uint16_t error;
  uint32_t position;
};

// Paths separate components by backslashes or slashes; the DOS layer has
// already judged the name (a drive prefix never arrives here). A missing last
// component gives ERROR_FILE_NOT_FOUND, a missing or non-directory component
// before it ERROR_PATH_NOT_FOUND. The DOS layer calls find() first in each
// call that opens, creates or removes a name, so a back end may take what
// find() looked up for the open, create or remove of the same path that
// directly follows it.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual Lookup find(const std::string& path) = 0;
  // Opens an existing file (the DOS layer has refused directories).
  virtual Opened open(const std::string& path, uint8_t access_mode) = 0;
  // Creates a file or gives an existing name a new, empty one (the old
  // file's other names keep it); a new file gets the read-only attribute if
  // asked, its handle stays writable. With `only_new`, an existing name
  // fails with ERROR_FILE_EXISTS.
  virtual Opened create(const std::string& path, bool read_only, bool only_new) = 0;
  // ERROR_ACCESS_DENIED when the name exists already.
  virtual uint16_t make_directory(const std::string& path) = 0;
  // Deletes a file (the DOS layer has refused directories and read-only files).
  virtual uint16_t remove(const std::string& path) = 0;
  // Gives the file `from` the name `to`, which names nothing (the DOS layer
  // has made sure of both).
  virtual uint16_t rename(const std::string& from, const std::string& to) = 0;

  // Reads up to `count` bytes from the file's position: fewer only at the end.
  virtual Transfer read(int file, uint8_t* buffer, uint16_t count) = 0;
  // Writes at the file's position; fewer bytes than asked when the disk is full.
  virtual Transfer write(int file, const uint8_t* buffer, uint16_t count) = 0;
  // Sets the file's size to its position.
  virtual uint16_t truncate(int file) = 0;
  // `distance` counts from the start, the position or the end; a position
  // before the start fails (ERROR_GENERAL_FAILURE), one past the end is kept.
  virtual Position seek(int file, int64_t distance, SeekMethod method) = 0;
  virtual uint16_t set_stamp(int file, DosStamp stamp) = 0;
  // The device information word (DeviceInfo) of an open file.
  virtual Result device_information(int file) = 0;
  virtual void close(int file) = 0;
};

}  // namespace dos::host
