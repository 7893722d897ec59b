/*
 * Redraws one status line in place on standard error, with `drawn_` remembering whether there is a
 * line to erase.
 */
#include "pack/cli/progress.h"

#include <cstdio>

#include "pack/platform/host_system.h"

namespace pack {

Progress::Progress(uint64_t total, bool wanted) : enabled_(wanted && stderr_is_terminal()), total_(total) {}

void Progress::show(uint64_t done, const std::string& label) {
  if (!enabled_) return;
  // An empty total counts as finished, which also avoids dividing by zero.
  const unsigned percent = total_ == 0 ? 100u : static_cast<unsigned>(done * 100 / total_);
  std::fprintf(stderr, "\r\033[K%3u%% %s", percent, label.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::clear() {
  if (!drawn_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace pack
