#include "sfx/archive_format.h"
#include "sfx/context.h"

namespace sfx {

// archive_offset, fallback_name, the default switches and destination and the
// exit level of a declined "Continue?", found by the joiner through the tag
// in front of them. The joiner writes into the executable file, so the
// program must read the fields from memory, never folded constants.
extern ImageFields image_fields;
ImageFields image_fields = {
    {'M', 'E', 'L', 'D', 'S', 'F', 'X', '\x1B'},
    {0, 0, 0, 0},
    {'M', 'E', 'L', 'D', 'O', 'R', '.', 'E', 'X', 'E', 0, 0},
    SWITCHES_FIELD | DESTINATION_FIELD | DECLINED_LEVEL_FIELD,
    {},
    0,
};

uint32_t archive_offset() {
  const volatile uint8_t* field = image_fields.archive_offset;
  return le32(field);
}

const char* fallback_name() { return image_fields.fallback_name; }

const volatile char* default_destination() { return image_fields.destination; }

uint8_t declined_level() { return *static_cast<const volatile uint8_t*>(&image_fields.declined_level); }

uint8_t default_switches() { return *static_cast<const volatile uint8_t*>(&image_fields.default_switches); }

}  // namespace sfx
