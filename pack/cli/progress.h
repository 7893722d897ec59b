// A one-line progress display on standard error, drawn only when standard
// error is a terminal, so that logs and pipes stay clean.
#pragma once

#include <stdint.h>

#include <string>

namespace pack {

class Progress {
 public:
  // Draws nothing unless `wanted` and standard error is a terminal.
  Progress(uint64_t total, bool wanted);
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // `done` bytes of the total are finished; `label` names the current item.
  void show(uint64_t done, const std::string& label);
  // Erases the line, so that other output starts at the left edge.
  void clear();

 private:
  const bool enabled_;
  const uint64_t total_;
  bool drawn_ = false;
};

}  // namespace pack
