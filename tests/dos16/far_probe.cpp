// A DOS program that proves the far types of the DOS build: three DOS blocks
// of 64 KB, reached as a decoder step reaches its three blocks (one bound to
// FS, one to GS, one through a FarPtr) in one loop over every offset from 0
// to FFFFh, then checked; the PSP below the program read through a FarPtr;
// and ES equal to DS after it all. Prints the words it was given and
// "far memory ok" or the first failure; exits with 0 when all is well.
#include "dos/far_pointer.h"
#include "dos/program_main.h"
#include "dos/services.h"

namespace {

constexpr uint16_t BLOCK_PARAGRAPHS = 4096;  // 64 KB: offsets 0 to FFFFh

void say(const char* text) {
  uint16_t n = 0;
  while (text[n] != 0) ++n;
  dos::write_file(dos::STDOUT_HANDLE, reinterpret_cast<const uint8_t*>(text), n);
}

uint8_t pattern(uint16_t block, uint16_t i) { return static_cast<uint8_t>(i * 7 + (i >> 8) + block * 85); }

uint16_t extra_segment() {
  uint16_t segment;
  asm volatile("movw %%es, %0" : "=r"(segment));
  return segment;
}

// Fills the blocks through FS, GS and ES and checks them; false on a difference.
bool blocks_hold(dos::FarPtr<uint8_t> first, dos::FarPtr<uint8_t> second, dos::FarPtr<uint8_t> third) {
  const dos::SegPtr<uint8_t, dos::FS> fs_block = dos::bind<dos::FS>(first);
  const dos::SegPtr<uint8_t, dos::GS> gs_block = dos::bind<dos::GS>(second);
  uint16_t i = 0;
  do {
    fs_block[i] = pattern(0, i);
    third[i] = pattern(2, i);
    gs_block[i] = static_cast<uint8_t>(fs_block[i] ^ pattern(1, i) ^ third[i]);
  } while (++i != 0);
  do {
    const uint8_t expected = static_cast<uint8_t>(pattern(0, i) ^ pattern(1, i) ^ pattern(2, i));
    if (gs_block[i] != expected || fs_block[i] != pattern(0, i) || third[i] != pattern(2, i)) return false;
  } while (++i != 0);
  return true;
}

}  // namespace

int program_main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    say("[");
    say(argv[i]);
    say("]");
  }
  say("\r\n");
  dos::resize_memory(dos::get_psp(), 1024);
  dos::FarPtr<uint8_t> blocks[3];
  for (uint16_t b = 0; b < 3; ++b) {
    const dos::AllocResult got = dos::allocate_memory(BLOCK_PARAGRAPHS);
    if (got.failed) {
      say("allocation failed\r\n");
      return 2;
    }
    blocks[b] = dos::far_pointer(got.value);
  }
  if (!blocks_hold(blocks[0], blocks[1], blocks[2])) {
    say("far memory differs\r\n");
    return 1;
  }
  // Memory below the program: the PSP begins with INT 20h (CD 20).
  const dos::FarPtr<const uint8_t> psp = dos::far_pointer(dos::get_psp());
  if (psp[0] != 0xCD || psp[1] != 0x20) {
    say("program segment prefix not reached\r\n");
    return 1;
  }
  if (extra_segment() != dos::data_segment()) {
    say("ES not given back\r\n");
    return 1;
  }
  say("far memory ok\r\n");
  return 0;
}
