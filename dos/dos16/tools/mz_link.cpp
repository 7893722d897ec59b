// Turns the linked ELF image of a DOS program into an MZ executable: a
// 32-byte header with no relocations, then the load image.
//
// mz_link IN.elf OUT.exe BLOCK_LIMIT MIN_SPARE
// The image, its BSS and its stack must end within BLOCK_LIMIT bytes counted
// from the program segment prefix (the 256 bytes before the load image), with
// at least MIN_SPARE bytes of them left over.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr uint32_t PT_LOAD = 1;
constexpr uint32_t PSP_SIZE = 256;
constexpr uint32_t PAGE = 512;
constexpr uint32_t PARAGRAPH = 16;
constexpr uint32_t HEADER_SIZE = 32;

uint32_t read16(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
uint32_t read32(const std::vector<uint8_t>& b, size_t at) { return read16(b, at) | (read16(b, at + 2) << 16); }
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

[[noreturn]] void fail(const std::string& why) {
  std::cerr << "mz_link: " << why << "\n";
  std::exit(1);
}

struct Layout {
  std::vector<uint8_t> image;  // file contents from load offset 0
  uint32_t memory_end = 0;     // end of BSS and stack
  uint32_t entry = 0;
};

Layout read_elf(const std::vector<uint8_t>& elf) {
  if (elf.size() < 52 || elf[0] != 0x7F || elf[1] != 'E' || elf[2] != 'L' || elf[3] != 'F' || elf[4] != 1)
    fail("not a 32-bit ELF file");
  Layout layout;
  layout.entry = read32(elf, 0x18);
  const uint32_t phoff = read32(elf, 0x1C);
  const uint32_t phentsize = read16(elf, 0x2A);
  const uint32_t phnum = read16(elf, 0x2C);
  for (uint32_t i = 0; i < phnum; ++i) {
    const size_t ph = phoff + i * phentsize;
    if (read32(elf, ph) != PT_LOAD) continue;
    const uint32_t offset = read32(elf, ph + 4), vaddr = read32(elf, ph + 8);
    const uint32_t filesz = read32(elf, ph + 16), memsz = read32(elf, ph + 20);
    if (offset + filesz > elf.size()) fail("segment outside the file");
    if (filesz > 0 && layout.image.size() < vaddr + filesz) layout.image.resize(vaddr + filesz);
    std::copy(elf.begin() + offset, elf.begin() + offset + filesz, layout.image.begin() + vaddr);
    layout.memory_end = std::max(layout.memory_end, vaddr + memsz);
  }
  if (layout.image.empty()) fail("no loadable segment");
  return layout;
}

std::vector<uint8_t> mz_file(const Layout& layout) {
  const uint32_t image_size = static_cast<uint32_t>(layout.image.size());
  const uint32_t file_size = HEADER_SIZE + image_size;
  const uint32_t stack_top = (std::max(layout.memory_end, image_size) + 1) & ~1u;
  std::vector<uint8_t> file(HEADER_SIZE, 0);
  file[0] = 'M';
  file[1] = 'Z';
  put16(file, 0x02, file_size % PAGE);
  put16(file, 0x04, (file_size + PAGE - 1) / PAGE);
  put16(file, 0x06, 0);                                               // relocations
  put16(file, 0x08, HEADER_SIZE / PARAGRAPH);                         // header paragraphs
  put16(file, 0x0A, (stack_top - image_size + PARAGRAPH - 1) / PARAGRAPH);  // minimum extra
  put16(file, 0x0C, 0xFFFF);                                          // maximum extra
  put16(file, 0x0E, 0);                                               // SS
  put16(file, 0x10, stack_top);                                       // SP
  put16(file, 0x14, layout.entry);                                    // IP
  put16(file, 0x16, 0);                                               // CS
  put16(file, 0x18, 0x1C);                                            // relocation table
  file.insert(file.end(), layout.image.begin(), layout.image.end());
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) fail("usage: mz_link IN.elf OUT.exe BLOCK_LIMIT MIN_SPARE");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) fail(std::string("cannot read ") + argv[1]);
  const std::vector<uint8_t> elf{std::istreambuf_iterator<char>(in), {}};
  const Layout layout = read_elf(elf);
  const uint32_t block_limit = static_cast<uint32_t>(std::stoul(argv[3]));
  const uint32_t used = PSP_SIZE + std::max(layout.memory_end, static_cast<uint32_t>(layout.image.size()));
  const uint32_t min_spare = static_cast<uint32_t>(std::stoul(argv[4]));
  if (used + min_spare > block_limit)
    fail("the program needs " + std::to_string(used) + " of the " + std::to_string(block_limit) +
         " bytes of its block, leaving fewer than the " + std::to_string(min_spare) + " to spare that are kept free");
  const std::vector<uint8_t> file = mz_file(layout);
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out) fail(std::string("cannot write ") + argv[2]);
  std::cout << argv[2] << ": " << file.size() << " bytes; " << used << " of " << block_limit
            << " bytes of the program block used (PSP, image, BSS, stack), " << block_limit - used << " to spare\n";
  return 0;
}
