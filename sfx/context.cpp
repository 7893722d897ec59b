#include "sfx/context.h"

namespace sfx {

MELDOR_RUN_STATE SfxContext ctx;

MELDOR_RUN_STATE uint8_t opt_overwrite;
MELDOR_RUN_STATE uint8_t opt_paths;
MELDOR_RUN_STATE uint8_t opt_no_pause;
MELDOR_RUN_STATE uint8_t opt_test;

}  // namespace sfx
