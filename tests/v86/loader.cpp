#include "tests/v86/loader.h"

#include "tests/v86/file_set.h"
#include "tests/v86/memory_chain.h"
#include "tests/v86/report.h"
#include "tests/v86/run_image.h"

namespace bed {

namespace {

constexpr uint16_t PSP_PARAGRAPHS = 0x10;
constexpr uint16_t HANDLE_TABLE_SIZE = 20;
constexpr uint16_t OWNER_DOS = 8;  // owner of the blocks until the PSP is known

uint16_t psp_segment = 0;

[[noreturn]] void cannot_load(const char* why) {
  report::begin("end load-failed ");
  report::text(why);
  report::end();
  finish_run();
}

uint16_t paragraphs(uint32_t bytes) { return static_cast<uint16_t>((bytes + 15) / 16); }

// The strings of the run image, then (DOS 3 and later) a count of 1 and the
// program's full path.
uint16_t build_environment(const char* program_path) {
  const RunImage& image = run_image();
  uint32_t path_length = 0;
  while (program_path[path_length] != 0) ++path_length;
  const bool with_path = image.dos_major >= 3;
  const uint32_t size = image.environment_length + (with_path ? 2 + path_length + 1 : 0);
  const Allocation block = allocate(paragraphs(size), OWNER_DOS, FIRST_FIT);
  if (block.error != 0) cannot_load("no memory for the environment");
  uint8_t* env = linear(block.segment, 0);
  memcpy(env, run_image_bytes(image.environment_offset), image.environment_length);
  if (with_path) {
    put_word(env + image.environment_length, 1);
    memcpy(env + image.environment_length + 2, program_path, path_length + 1);
  }
  return block.segment;
}

void build_psp(uint16_t psp, uint16_t environment, uint16_t block_end) {
  const RunImage& image = run_image();
  uint8_t* p = linear(psp, 0);
  memset(p, 0, 0x100);
  p[0x00] = 0xCD;  // INT 20h
  p[0x01] = 0x20;
  put_word(p + 0x02, block_end);
  put_word(p + 0x16, psp);  // parent: itself, as for the shell
  static const uint8_t standard_handles[5] = {1, 1, 1, 0, 2};
  memset(p + 0x18, 0xFF, HANDLE_TABLE_SIZE);
  memcpy(p + 0x18, standard_handles, sizeof standard_handles);
  put_word(p + 0x2C, environment);
  put_word(p + 0x32, HANDLE_TABLE_SIZE);
  put_word(p + 0x34, 0x18);
  put_word(p + 0x36, psp);
  p[0x50] = 0xCD;  // INT 21h, RETF
  p[0x51] = 0x21;
  p[0x52] = 0xCB;
  memset(p + 0x5D, ' ', 11);
  memset(p + 0x6D, ' ', 11);
  const uint32_t tail_length = image.tail_length < 126 ? image.tail_length : 126;
  p[0x80] = static_cast<uint8_t>(tail_length);
  memcpy(p + 0x81, run_image_bytes(image.tail_offset), tail_length);
  p[0x81 + tail_length] = '\r';
}

}  // namespace

uint16_t program_psp() { return psp_segment; }

void load_program(Frame& frame) {
  const char* path = reinterpret_cast<const char*>(run_image_bytes(run_image().program_offset));
  const Node* program = find_node(path);
  if (program == nullptr || program->size < 0x1C) cannot_load("no program file");
  const uint8_t* header = program->data;
  if (header[0] != 'M' || header[1] != 'Z') cannot_load("not an MZ executable");
  const uint16_t last_page = get_word(header + 2), pages = get_word(header + 4);
  const uint16_t relocations = get_word(header + 6), header_paragraphs = get_word(header + 8);
  const uint16_t min_extra = get_word(header + 10);
  uint32_t file_size = pages * 512u - (last_page != 0 ? 512u - last_page : 0);
  if (file_size > program->size) file_size = program->size;
  const uint32_t image_size = file_size - header_paragraphs * 16u;

  const uint16_t environment = build_environment(path);
  const Allocation block = allocate_largest(OWNER_DOS);
  const uint32_t needed = PSP_PARAGRAPHS + paragraphs(image_size) + min_extra;
  if (block.error != 0 || block_paragraphs(block.segment) < needed) cannot_load("not enough memory for the program");
  psp_segment = block.segment;
  set_block_owner(environment, psp_segment);
  set_block_owner(psp_segment, psp_segment);
  build_psp(psp_segment, environment, static_cast<uint16_t>(psp_segment + block_paragraphs(psp_segment)));

  const uint16_t load_segment = static_cast<uint16_t>(psp_segment + PSP_PARAGRAPHS);
  memcpy(linear(load_segment, 0), header + header_paragraphs * 16u, image_size);
  const uint8_t* relocation = header + get_word(header + 0x18);
  for (uint16_t i = 0; i < relocations; ++i, relocation += 4) {
    uint8_t* target = linear(static_cast<uint16_t>(load_segment + get_word(relocation + 2)), get_word(relocation));
    put_word(target, static_cast<uint16_t>(get_word(target) + load_segment));
  }

  memset(&frame, 0, sizeof frame);
  frame.ss = static_cast<uint16_t>(load_segment + get_word(header + 0x0E));
  frame.esp = get_word(header + 0x10);
  frame.eip = get_word(header + 0x14);
  frame.cs = static_cast<uint16_t>(load_segment + get_word(header + 0x16));
  frame.ds = frame.es = psp_segment;
  frame.eflags = FLAG_VM | FLAG_IOPL_3 | FLAG_INTERRUPT | 0x2;
}

}  // namespace bed
