// The kinds of damage the walk of an archive meets.
#pragma once

#include <stdint.h>

namespace sfx {

enum class WalkDamage : uint8_t {
  ENTRY_HEADER,      // an entry header failed the validity rule
  RECORD_HEADER,     // a record header without its marker
  RECORD_CUT_SHORT,  // a record's header or data cut short by the end of the file
  NO_CLOSING_RECORD,  // the record area ends without its closing record
};

}  // namespace sfx
