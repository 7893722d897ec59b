// The in-memory file set: files and directories under full DOS paths
// ("C:\DIR\NAME.EXT"), with their attributes, dates and contents, and the
// space limit of drive C:.
#pragma once

#include <stdint.h>

namespace bed {

constexpr uint32_t PATH_SIZE = 68;  // "C:\" and 64 bytes of path, as DOS allows
constexpr uint8_t ATTRIBUTE_READ_ONLY = 0x01;
constexpr uint8_t ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint8_t ATTRIBUTE_ARCHIVE = 0x20;

struct Node {
  char path[PATH_SIZE];
  uint8_t attribute;
  uint16_t date, time;
  uint32_t size, capacity;
  uint8_t* data;
  bool present;
};

// Loads the run image's files.
void load_file_set();

// DOS's form of a path the program gave: upper case, each name cut to 8.3,
// "." and ".." resolved, relative paths from the root of the drive (the
// current directory). Returns 0 or a DOS error code (3 for a bad path).
// With `wildcards`, the last name may hold ? and *.
uint16_t full_path(const uint8_t* dos_path, char* out, bool wildcards = false);

Node* find_node(const char* path);
// Whether the directory that would hold `path` exists.
bool parent_exists(const char* path);
Node* add_node(const char* path, uint8_t attribute);
void remove_node(Node& node);
// Makes room for `size` bytes; returns the size the disk allows (at most `size`).
uint32_t grow_node(Node& node, uint32_t size);

// Whether the contents are still the run image's (the program never wrote them).
bool contents_in_run_image(const Node& node);

// Nodes in the order they were made, for the report and find-first.
Node* node_at(uint32_t index);

// Date and time that DOS stamps on a file it writes: the bed's clock stands
// at 1 January 1980, 00:00.
constexpr uint16_t CLOCK_DATE = 0x0021;
constexpr uint16_t CLOCK_TIME = 0;

}  // namespace bed
