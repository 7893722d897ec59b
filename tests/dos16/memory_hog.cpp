// HOG.EXE N: a DOS program that leaves only N paragraphs of the largest free
// block free and stays resident with the rest allocated, so that the next
// program run in the session meets a memory shortage.
#include "dos/dos16/dos_call.h"
#include "dos/program_main.h"
#include "dos/services.h"

namespace {

constexpr uint16_t OWN_PARAGRAPHS = 1024;

uint16_t parse_number(const char* text) {
  uint16_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = static_cast<uint16_t>(value * 10 + (*text - '0'));
  return value;
}

}  // namespace

int program_main(int argc, char** argv) {
  if (argc != 2) return 1;
  const uint16_t leave = parse_number(argv[1]);
  dos::resize_memory(dos::get_psp(), OWN_PARAGRAPHS);
  const uint16_t largest = dos::allocate_memory(0xFFFF).largest_free;
  if (largest > leave && dos::allocate_memory(static_cast<uint16_t>(largest - leave)).failed) return 1;
  dos16::Registers keep{0x3100, 0, 0, OWN_PARAGRAPHS, false};  // terminate and stay resident
  dos16::int21(keep);
  return 1;
}
