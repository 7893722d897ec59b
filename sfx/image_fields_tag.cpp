#include "sfx/archive_format.h"

namespace sfx {

const char IMAGE_FIELDS_TAG[IMAGE_FIELDS_TAG_SIZE + 1] = "MELDSFX\x1B";

}  // namespace sfx
