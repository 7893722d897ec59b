#include "sfx/context.h"

namespace sfx {

SfxContext ctx;

uint8_t opt_overwrite;
uint8_t opt_paths;
uint8_t opt_no_pause;
uint8_t opt_test;

}  // namespace sfx
