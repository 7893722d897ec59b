// Far data: memory outside the program's own 64 KB segment.
//
// The core reaches the blocks it allocates (decoder state, input buffer,
// output buffer), the program segment prefix and the environment only
// through these types, so that the DOS build can address every block by its
// own segment with offsets 0 to FFFFh, as every 386 allows in real mode and in
// virtual 8086 mode alike. On the host they are plain pointers.
//
//   dos::FarPtr<T>     A segment:offset address, as DOS takes and returns
//                      them: what the core passes between functions and to
//                      the DOS services. A near pointer converts to it
//                      implicitly; nothing converts it back. In the DOS build
//                      each element access loads ES with the segment, reads
//                      or writes, and gives ES back the value of DS (the
//                      compiler relies on ES = DS). Good for data touched a
//                      few times per byte or less.
//   dos::SegPtr<T, S>  The same memory through a segment register bound to
//                      its block: dos::bind<S>(far) loads register S (FS or
//                      GS) with the block's segment and returns the pointer.
//                      An access then costs one prefix byte. For the hot data
//                      of a loop.
//
// Decoder steps work on three blocks in one call and reach them so:
//   - the state block through FS: StatePtr<T> (codecs/decoder_step.h),
//     bound with dos::bind<dos::FS>(state) at the start of the step;
//   - the output buffer through GS: OutputPtr<T>, bound with
//     dos::bind<dos::GS>(output) at the start of the step;
//   - the input through the FarPtr<const uint8_t> the step was given.
// A bound register holds until the next bind of it. So a function that
// works through FS or GS binds the registers it uses itself, on entry, and
// calls no DOS service while it works (a driver may change FS and GS); the
// functions it calls take the bound SegPtr values. A pointer taken from a
// bound one (`state->window`, `out + n`) converts to the same SegPtr type.
// Offsets stay below 10000h: no object passes the end of its block's first
// 64 KB.
//
// Never cast a far pointer to a near one, or a raw member pointer such as
// `state->window` to a plain pointer: keep it in a SegPtr.
#pragma once

#include <stdint.h>

// Each platform's header defines FarPtr<T>, SegPtr<T, S>, bind<S>(far),
// far_cast<U>(far) and far_pointer(segment, offset = 0), the pointer to byte
// `offset` of the memory that starts at paragraph `segment`.
#if defined(MELDOR_DOS16)
#include "dos/dos16/far_pointer_dos16.h"
#else
#include "dos/host/far_pointer_host.h"
#endif

namespace dos {

// The memory at paragraph `segment` seen as a record of type T.
template <typename T>
FarPtr<T> far_record(uint16_t segment) {
  return far_cast<T>(far_pointer(segment, 0));
}

}  // namespace dos
