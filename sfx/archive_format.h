// The layout of a self-extractor's archive: entry headers, the end marker and
// the extended records that follow it. All numbers are little-endian.
#pragma once

#include <stdint.h>

#include "dos/little_endian.h"

namespace sfx {

constexpr uint8_t ENTRY_MARKER = 0x1A;
constexpr uint8_t RECORD_MARKER = 0xFE;

constexpr uint8_t METHOD_END = 0;
constexpr uint8_t METHOD_STORED = 2;
constexpr uint8_t METHOD_LZW_RLE = 10;
constexpr uint8_t METHOD_HUFF_WINDOW = 11;
constexpr uint8_t METHOD_HIGHEST_VALID = 11;

constexpr uint8_t RECORD_END = 0;
constexpr uint8_t RECORD_COMMENT = 1;
constexpr uint8_t RECORD_PATH = 2;
// Records of a floppy set, which the extractor skips as it skips every type
// it does not apply. Of entry 0, the volume's place in its set: its number
// and the set's count of volumes, a byte each. Of an entry that is a part of
// a file larger than a volume: the part's number and the count of parts, a
// byte each, the whole file's size (4 bytes) and CRC-16 (2 bytes), then its
// name; the parts stand in their folder under names of their own.
constexpr uint8_t RECORD_VOLUME = 3;
constexpr uint8_t RECORD_PART = 4;

constexpr uint16_t NO_RECORD = 0xFFFF;

constexpr uint16_t ENTRY_HEADER_SIZE = 29;
constexpr uint16_t RECORD_HEADER_SIZE = 8;
constexpr uint16_t ENTRY_NAME_SIZE = 13;

// Upper 16 bits of the largest original size a valid header may carry.
constexpr uint16_t ORIGINAL_SIZE_HIGH_LIMIT = 0x01CA;
constexpr uint32_t MAX_ORIGINAL_SIZE = 0x01CAFFFFu;  // 30,081,023

// An entry header, byte for byte as in the file. Multi-byte fields are kept as
// byte arrays so that the record has no padding and reads the same on every
// host; le16() and le32() give their values.
struct EntryHeader {
  uint8_t marker;
  uint8_t method;
  char name[ENTRY_NAME_SIZE];
  uint8_t compressed_size[4];
  uint8_t date[2];
  uint8_t time[2];
  uint8_t crc[2];
  uint8_t original_size[4];
};
static_assert(sizeof(EntryHeader) == ENTRY_HEADER_SIZE, "EntryHeader is 29 bytes");

struct ExtRecordHeader {
  uint8_t marker;
  uint8_t type;
  uint8_t entry[2];
  uint8_t length[4];
};
static_assert(sizeof(ExtRecordHeader) == RECORD_HEADER_SIZE, "ExtRecordHeader is 8 bytes");

using dos::le16;
using dos::le32;
using dos::put_le16;
using dos::put_le32;

// The two adjacent fields in the program's image that locate the archive.
// A joiner finds them by IMAGE_FIELDS_TAG, which stands directly before them,
// and fills in archive_offset. The fallback name's 13 bytes end in a byte
// that its zero-terminated name never reaches: the kit's default switches,
// applied before those of the command line. A program that reads them has
// SWITCHES_FIELD set there; one made before them has 0. After that byte
// comes the kit's default destination, used when the command line names
// none, in a program that has DESTINATION_FIELD set there too. Last comes
// the exit level of a declined "Continue?", 0 but in the volumes of a set,
// whose batch file stops the installation on it; a program that reads it
// has DECLINED_LEVEL_FIELD set in the switches byte.
constexpr uint16_t FALLBACK_NAME_SIZE = 13;
constexpr uint16_t IMAGE_FIELDS_TAG_SIZE = 8;
// The default destination as the command line's would be stored, its '\'
// at the end included, and its zero.
constexpr uint16_t STORED_DESTINATION_SIZE = 32;
struct ImageFields {
  char tag[IMAGE_FIELDS_TAG_SIZE];  // "MELDSFX\x1B"
  uint8_t archive_offset[4];
  char fallback_name[FALLBACK_NAME_SIZE - 1];  // zero-terminated
  uint8_t default_switches;  // the _FIELD bits of the fields it reads | the SWITCH_ bits
  char destination[STORED_DESTINATION_SIZE];  // zero-terminated; empty for none
  uint8_t declined_level;
};
static_assert(sizeof(ImageFields) == IMAGE_FIELDS_TAG_SIZE + 17 + STORED_DESTINATION_SIZE + 1,
              "archive_offset and fallback_name are 17 bytes");

constexpr uint8_t SWITCH_OVERWRITE = 0x01;  // /W
constexpr uint8_t SWITCH_PATHS = 0x02;      // /P
constexpr uint8_t SWITCH_NO_PAUSE = 0x04;   // /N
constexpr uint8_t DECLINED_LEVEL_FIELD = 0x20;
constexpr uint8_t DESTINATION_FIELD = 0x40;
constexpr uint8_t SWITCHES_FIELD = 0x80;

// Defined in its own file, which only the joiner links: a constant here would
// put the tag's bytes into the debug information of every program that reads
// this header, and the joiner must find exactly one copy in a stub.
extern const char IMAGE_FIELDS_TAG[IMAGE_FIELDS_TAG_SIZE + 1];

// The validity rule that every entry header read must pass.
bool header_is_valid(const EntryHeader& header);

}  // namespace sfx
