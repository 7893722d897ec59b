// The in-memory file set: files and directories under full DOS paths
// ("C:\DIR\NAME.EXT"), with their attributes, dates and contents, and the
// space limit of drive C:.
#pragma once

#include <stdint.h>

namespace bed {

// DOS takes this many characters of a path after its drive, as given and as
// formed; a full path ("C:\" first) takes PATH_SIZE bytes.
constexpr uint32_t PATH_LIMIT = 79;
constexpr uint32_t PATH_SIZE = 3 + PATH_LIMIT + 1;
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

// DOS's form of a path the program gave, as the host's DOS layer forms it:
// each name in its 8.3 form (blanks dropped, capitals), empty names skipped,
// "." and ".." (and each more dot) resolved, relative paths from the root of
// the drive (the current directory). Returns 0 or the DOS error code the
// name alone causes: 2 for an empty path or one that starts with a blank,
// or a last name with a dot too many; 3 for such a name before it, a byte
// DOS refuses or a path past PATH_LIMIT; 15 for a drive other than C: or D:.
uint16_t full_path(const uint8_t* dos_path, char* out);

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
