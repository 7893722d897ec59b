#include "sfx/exit_level.h"

#include "sfx/context.h"

namespace sfx {

void raise_exit_level(uint8_t level) {
  // No level stands above the DOS error's: raising to it needs no compare.
  if (level == EXIT_DOS_ERROR || ctx.exit_level < level) ctx.exit_level = level;
}

}  // namespace sfx
