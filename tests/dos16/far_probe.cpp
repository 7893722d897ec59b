// A DOS program that proves the DOS build's far memory: three DOS blocks of
// 64,000 bytes, filled and checked through far pointers in one loop, as a
// decoder step works on three blocks at once, and the PSP below the
// program. Prints the words it was given
// and "far memory ok" or the first failure; exits with 0 when all is well.
#include "dos/far_pointer.h"
#include "dos/services.h"
#include "dos/startup.h"

namespace {

constexpr uint16_t BLOCK_PARAGRAPHS = 4000;  // 64,000 bytes
constexpr uint16_t BLOCK_BYTES = 64000;

void say(const char* text) {
  uint16_t n = 0;
  while (text[n] != 0) ++n;
  dos::write_file(dos::STDOUT_HANDLE, reinterpret_cast<const uint8_t DOS_FAR*>(dos::far_from_near(text)), n);
}

uint8_t pattern(uint16_t block, uint16_t i) { return static_cast<uint8_t>(i * 7 + (i >> 8) + block * 85); }

}  // namespace

int program_main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    say("[");
    say(argv[i]);
    say("]");
  }
  say("\r\n");
  dos::resize_memory(dos::get_psp(), 1024);
  uint8_t DOS_FAR* blocks[3];
  for (uint16_t b = 0; b < 3; ++b) {
    const dos::AllocResult got = dos::allocate_memory(BLOCK_PARAGRAPHS);
    if (got.failed) {
      say("allocation failed\r\n");
      return 2;
    }
    blocks[b] = dos::far_pointer(got.value);
  }
  for (uint16_t i = 0; i < BLOCK_BYTES; ++i) {
    blocks[0][i] = pattern(0, i);
    blocks[1][i] = static_cast<uint8_t>(blocks[0][i] ^ pattern(1, i));
    blocks[2][i] = static_cast<uint8_t>(blocks[1][i] + pattern(2, i));
  }
  for (uint16_t i = 0; i < BLOCK_BYTES; ++i) {
    const uint8_t expected = static_cast<uint8_t>((pattern(0, i) ^ pattern(1, i)) + pattern(2, i));
    if (blocks[2][i] != expected) {
      say("far memory differs\r\n");
      return 1;
    }
  }
  // Memory below the program: the PSP begins with INT 20h (CD 20).
  const uint8_t DOS_FAR* psp = dos::far_pointer(dos::get_psp());
  if (psp[0] != 0xCD || psp[1] != 0x20) {
    say("program segment prefix not reached\r\n");
    return 1;
  }
  say("far memory ok\r\n");
  return 0;
}
