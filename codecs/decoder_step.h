// The contract shared by the resumable decoders.
//
// A step gets the unconsumed input (count in: available, out: consumed), the
// output space (count in: offered, out: produced), the decoder's state block
// and the final flag (1 when the offered input runs to the end of the entry's
// compressed data). It returns 1 when the entry is complete, else 0, and on
// every call consumes input, produces output or returns 1. The state block
// holds all progress between steps; the decoder keeps no pointer into the
// caller's buffers.
//
// A step reaches the state block through FS and the output through GS, bound
// on entry (dos/far_pointer.h), and the input through its FarPtr.
#pragma once

#include <stdint.h>

#include "dos/far_pointer.h"

namespace codecs {

constexpr uint16_t STEP_DONE = 1;
constexpr uint16_t STEP_MORE = 0;

// The output space a caller offers to one step: between these two, both
// included (method 11 manages with as little as HUFF_MIN_STEP_SPACE).
constexpr uint16_t STEP_MIN_OFFER = 501;
constexpr uint16_t STEP_MAX_OFFER = 4096;
// The largest input or output block a caller holds: 65,024 bytes, the
// extractor's buffers when memory is plentiful.
constexpr uint16_t STEP_MAX_BLOCK = 65024;

template <typename T>
using StatePtr = dos::SegPtr<T, dos::FS>;
template <typename T>
using OutputPtr = dos::SegPtr<T, dos::GS>;

}  // namespace codecs
