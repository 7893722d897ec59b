// The run image comes on the first ATA disk, read here with programmed I/O
// to RUN_IMAGE_ADDRESS. (Bochs's optramimage reads a file into one of its
// memory blocks and runs past that block's end: large images come out
// mangled.)
#include "tests/v86/run_image.h"

namespace bed {

namespace {

constexpr uint16_t ATA_DATA = 0x1F0, ATA_COUNT = 0x1F2, ATA_LBA_LOW = 0x1F3, ATA_LBA_MID = 0x1F4,
                   ATA_LBA_HIGH = 0x1F5, ATA_DRIVE = 0x1F6, ATA_COMMAND = 0x1F7;
constexpr uint8_t STATUS_BUSY = 0x80, STATUS_DATA_REQUEST = 0x08, READ_SECTORS = 0x20;
constexpr uint32_t SECTOR = 512, SECTORS_PER_COMMAND = 128;

void out(uint16_t port, uint8_t value) { asm volatile("outb %0, %1" : : "a"(value), "Nd"(port)); }

uint8_t in(uint16_t port) {
  uint8_t value;
  asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
  return value;
}

void wait_for_data() {
  while ((in(ATA_COMMAND) & (STATUS_BUSY | STATUS_DATA_REQUEST)) != STATUS_DATA_REQUEST) {
  }
}

// Reads `count` sectors (1 to 255) from `lba` on to `to`.
void read_sectors(uint32_t lba, uint32_t count, uint8_t* to) {
  out(ATA_DRIVE, static_cast<uint8_t>(0xE0 | ((lba >> 24) & 0x0F)));  // master, LBA addressing
  out(ATA_COUNT, static_cast<uint8_t>(count));
  out(ATA_LBA_LOW, static_cast<uint8_t>(lba));
  out(ATA_LBA_MID, static_cast<uint8_t>(lba >> 8));
  out(ATA_LBA_HIGH, static_cast<uint8_t>(lba >> 16));
  out(ATA_COMMAND, READ_SECTORS);
  for (uint32_t i = 0; i < count; ++i, to += SECTOR) {
    wait_for_data();
    uint8_t* at = to;
    uint32_t words = SECTOR / 2;
    asm volatile("rep insw" : "+D"(at), "+c"(words) : "d"(ATA_DATA) : "memory");
  }
}

}  // namespace

void load_run_image() {
  auto* to = reinterpret_cast<uint8_t*>(RUN_IMAGE_ADDRESS);
  read_sectors(0, 1, to);
  const uint32_t sectors = (run_image().image_size + SECTOR - 1) / SECTOR;
  for (uint32_t lba = 1; lba < sectors; lba += SECTORS_PER_COMMAND) {
    const uint32_t count = sectors - lba < SECTORS_PER_COMMAND ? sectors - lba : SECTORS_PER_COMMAND;
    read_sectors(lba, count, to + lba * SECTOR);
  }
}

}  // namespace bed
