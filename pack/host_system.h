// The few host services that the standard library does not offer: terminal
// tests, local time, file times and the folder of the running program.
// Everything POSIX-specific in the kit builder lives behind this header.
#pragma once

#include <stdint.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "pack/dos_time.h"

namespace pack {

bool stderr_is_terminal();

CivilTime local_civil_time(int64_t unix_seconds);
CivilTime utc_civil_time(int64_t unix_seconds);
int64_t local_seconds(const CivilTime& civil);

// Modification time in seconds since 1970, a fraction of a second rounded up
// to the next whole one; false when it cannot be read.
bool file_modified_seconds(const std::filesystem::path& file, int64_t& seconds);
bool set_file_modified_seconds(const std::filesystem::path& file, int64_t seconds);

// The folder that holds the running executable (empty when unknown).
std::filesystem::path own_program_folder();

// Makes large blocks go back to the system when freed: each worker thread
// allocates from a heap of its own, and what stays there after a file is
// packed would add up across threads.
void return_freed_memory_at_once();

// A new file with a name of its own beside `file` (its name and a unique
// suffix), made so that it can be no existing file or link, with the
// permissions a new file gets (execute permission too when `executable`).
// Null and `error` set when it cannot be made.
std::FILE* create_file_beside(const std::filesystem::path& file, bool executable, std::filesystem::path& made,
                              std::string& error);

// Writes `bytes` as the file `components` (folders, then the file's name)
// below `folder`, dated `modified_seconds`. Each folder is opened from the
// descriptor of the one before it, `folder` first, without following a
// link (and made where missing), so that no link, whenever it is put there,
// leads outside; the data goes to a fresh file in the last folder, which
// then takes the name. An existing name is replaced only when it is a
// regular file. Returns an error text, empty on success.
std::string write_file_below(const std::filesystem::path& folder, const std::vector<std::string>& components,
                             std::span<const uint8_t> bytes, int64_t modified_seconds);

// Shell wildcard match (*, ?, [...]), letters in either case; with
// `whole_path`, '*' and '?' do not match a '/'.
bool matches_glob(const std::string& pattern, const std::string& text, bool whole_path);

}  // namespace pack
