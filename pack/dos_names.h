// DOS file names: what a valid 8.3 name is, how a host name becomes one, and
// which archive-supplied paths are safe to write.
#pragma once

#include <string>
#include <string_view>

namespace pack {

// The name in DOS form: ASCII letters in capitals, everything else unchanged.
std::string dos_upper(std::string_view name);

// True for names DOS takes for a device (CON, PRN, AUX, NUL, COM1 to COM4,
// LPT1 to LPT3, CLOCK$), with or without an extension, in either case.
bool is_dos_device_name(std::string_view name);

// Why `name` (one path component, already in capitals) is not a valid DOS
// file or directory name; empty when it is.
std::string dos_name_problem(std::string_view name);

// Why an entry with this stored path and name must not be written; empty
// when it is safe. Unsafe: an absolute path (leading backslash or slash), a
// drive prefix, a ".." component, a separator inside the name, a control
// character (no DOS name holds one), or a device name anywhere in it.
std::string unsafe_path_problem(std::string_view stored_path, std::string_view name);

}  // namespace pack
