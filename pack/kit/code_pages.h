// The single-byte code pages a comment file may be written in, and the
// stand-ins in code page 437 for the characters it lacks. The data is
// generated (pack/kit/tools/make_code_page_tables.py).
#pragma once

#include <stdint.h>

#include <array>
#include <span>
#include <string_view>

namespace pack {

// The code point of each byte from 0x80; 0 for a byte that is no
// character. Below 0x80 every one of these code pages is ASCII.
using CodePageHigh = std::array<uint16_t, 128>;

struct CodePage {
  std::string_view name;        // "cp1252"
  std::string_view other_name;  // "windows-1252"
  const CodePageHigh* high;
};

struct StandIn {
  uint32_t code_point;
  std::string_view cp437;  // what a DOS text writes instead, in code page 437
};

std::span<const CodePage> code_pages();

// In order of code point.
std::span<const StandIn> stand_ins();

}  // namespace pack
