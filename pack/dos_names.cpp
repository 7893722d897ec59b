#include "pack/dos_names.h"

#include <array>

namespace pack {
namespace {

constexpr std::string_view NAME_PUNCTUATION = "!#$%&'()-@^_`{}~";
constexpr size_t MAX_BASE_LENGTH = 8;
constexpr size_t MAX_EXTENSION_LENGTH = 3;

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || NAME_PUNCTUATION.find(c) != std::string_view::npos;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string dos_upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool is_dos_device_name(std::string_view name) {
  static constexpr std::array<std::string_view, 12> DEVICES = {
      "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  const std::string base = dos_upper(name.substr(0, name.find('.')));
  for (std::string_view device : DEVICES) {
    if (base == device) return true;
  }
  return false;
}

std::string dos_name_problem(std::string_view name) {
  if (name.empty()) return "empty name";
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  if (base.empty()) return "no name before the dot";
  if (base.size() > MAX_BASE_LENGTH) return "more than 8 characters before the dot";
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot + 1);
    if (extension.empty()) return "nothing after the dot";
    if (extension.find('.') != std::string_view::npos) return "more than one dot";
    if (extension.size() > MAX_EXTENSION_LENGTH) return "more than 3 characters after the dot";
  }
  for (char c : name) {
    if (c != '.' && !is_name_char(c)) return std::string("character '") + c + "' not allowed";
  }
  if (is_dos_device_name(name)) return "a DOS device name";
  return {};
}

std::string unsafe_path_problem(std::string_view stored_path, std::string_view name) {
  if (name.empty()) return "empty name";
  const std::string full = std::string(stored_path) + std::string(name);
  if (is_separator(full.front())) return "absolute path";
  if (full.find(':') != std::string::npos) return "drive prefix";
  for (char c : name) {
    if (is_separator(c)) return "directory separator in the name";
  }
  for (const char c : full) {
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) return "control character in the path";
  }
  size_t start = 0;
  while (start < full.size()) {
    size_t end = start;
    while (end < full.size() && !is_separator(full[end])) ++end;
    const std::string_view component = std::string_view(full).substr(start, end - start);
    if (component == "..") return "'..' in the path";
    if (is_dos_device_name(component)) return "DOS device name";
    start = end + 1;
  }
  return {};
}

}  // namespace pack
