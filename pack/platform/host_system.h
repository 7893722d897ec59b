// The host services that the standard library does not offer, or offers
// differently on POSIX and on Windows: the process's start (arguments,
// standard streams, interrupts), terminal tests, file times,
// the folder of the running program, new files beside a file and their
// renaming over it. Everything system-specific in the kit builder lives
// behind this header, in host_system_posix.cpp and host_system_windows.cpp.
#pragma once

#include <stdint.h>

#include <compare>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace pack {

// Sets the process up and returns its arguments after the program name, in
// UTF-8: standard input and output carry bytes unchanged, the console shows
// UTF-8 where it takes it, an interrupt (Ctrl-C, a termination signal)
// removes the temporaries of create_file_beside before the process ends,
// and a write to a closed pipe fails as a write error instead of ending it.
std::vector<std::string> start_process(int argc, char** argv);

// A host path from the UTF-8 text of an argument or a message, and back:
// Windows names are wide, and std::filesystem would take narrow text in the
// system's code page there.
std::filesystem::path host_path(const std::string& text);
std::string path_text(const std::filesystem::path& path);

// The paths a path argument stands for, appended to `paths`. Windows's
// command interpreter passes '*' and '?' on to the program, so there a last
// name holding them stands for every name in its folder that it matches, as
// the command prompt's own dir and copy match them (letters in either case),
// in the order of their names, each after the folder as typed. A path
// without them, and one in the extended form \\?\ (which takes every name
// as it stands), stands for itself, as every path does on POSIX, where the
// shell has expanded them. Returns why the argument stands for nothing (no
// name matches, a wildcard in a folder's name), empty when it stands for
// one path or more.
std::string expand_path_argument(const std::string& argument, std::vector<std::string>& paths);

// A failure that std::filesystem reports, in the words of error_texts.h:
// its codes are errno's on POSIX and the system's own on Windows.
std::string error_text(const std::error_code& error);

bool stderr_is_terminal();

// Modification time in seconds since 1970, a fraction of a second rounded up
// to the next whole one; false when it cannot be read.
bool file_modified_seconds(const std::filesystem::path& file, int64_t& seconds);

// The folder that holds the running executable (empty when unknown).
std::filesystem::path own_program_folder();

// Makes large blocks go back to the system when freed: each worker thread
// allocates from a heap of its own, and what stays there after a file is
// packed would add up across threads.
void return_freed_memory_at_once();

// What is left of the address space where the process's is limited (ulimit
// -v, prlimit --as): the limit less what the process has mapped so far;
// NO_ADDRESS_SPACE_LIMIT where there is no limit.
constexpr uint64_t NO_ADDRESS_SPACE_LIMIT = UINT64_MAX;
uint64_t address_space_left();

// The address space a worker thread takes before it allocates anything:
// its stack, and the heap the C library sets apart for each thread.
uint64_t worker_thread_reserve();

// Opens a host file as std::fopen does, for a name in any letters.
std::FILE* open_host_file(const std::filesystem::path& file, const char* mode);

// What tells one file from another, whatever path names it: the device and
// inode on POSIX, the volume's serial number and the file's index on
// Windows. Two names of one file (a path through "..", a hard link; on
// Windows other letters too) have the same identity.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t file = 0;
  auto operator<=>(const FileIdentity&) const = default;
};
// Whether both are known and the same file.
inline bool same_file(const std::optional<FileIdentity>& one, const std::optional<FileIdentity>& other) {
  return one && other && *one == *other;
}
// The identity of an existing file or folder (a link followed); none when it
// cannot be looked at.
std::optional<FileIdentity> file_identity(const std::filesystem::path& file);
// The identity of the file an open stream reads or writes (standard output
// sent to a file, say); none for a terminal or a pipe.
std::optional<FileIdentity> stream_identity(std::FILE* stream);

// What a folder holds, one name at a time: whether it is a folder (a link
// followed) and whether it is a link itself.
struct FolderEntry {
  std::filesystem::path path;
  bool is_folder;
  bool is_link;
};
// The names in `folder`, without "." and ".."; false and `error` set when it
// cannot be read.
bool list_folder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries, std::error_code& error);

// A new file with a name of its own beside `file` (its name and a unique
// suffix), made so that it can be no existing file or link, with the
// permissions a new file gets (execute permission too when `executable`).
// Null and `error` set when it cannot be made. Until replace_with_file() or
// forget_temporary() names it, an interrupt of the process removes it.
std::FILE* create_file_beside(const std::filesystem::path& file, bool executable, std::filesystem::path& made,
                              std::string& error);
// The temporary, closed, takes the place of `file` (which may exist) in one
// step; false and `error` set when it cannot.
bool replace_with_file(const std::filesystem::path& temporary, const std::filesystem::path& file, std::string& error);
// An interrupt no longer removes the temporary (it is gone or renamed).
void forget_temporary(const std::filesystem::path& temporary);

// Makes `folder`, and the folders above it, where missing, and opens it to
// see that it is a folder (a link to one followed): a device name that
// passes for a folder is not. Every name on the way is checked first, so
// that a path that cannot be made (a file or a name the system refuses on
// the way; on Windows a name that ends in a dot or a blank, and "." or ".."
// in the extended form \\?\ that takes them as names) makes nothing.
// Returns an error text, empty on success.
std::string make_folder(const std::filesystem::path& folder);

// Writes `bytes` as the file `components` (folders, then the file's name)
// below `folder`, which make_folder() made, dated `modified_seconds`. Each
// folder below it is opened from the descriptor (Windows: the handle) of
// the one before it, `folder` first, without following a link (and made
// where missing), so that no link, whenever it is put there, leads
// outside. An existing name is replaced only when it is a regular file, by
// a fresh file written beside it that then takes the name; a new name gets
// the data at once (on Windows a fresh file too). What a failed write made
// is removed. On Windows, where a short name (LONG~LMQ.TXT) also finds a
// file of a long name, every folder and file met must bear exactly the
// name asked for: another name of a file is not written through. Returns
// an error text, empty on success.
std::string write_file_below(const std::filesystem::path& folder, const std::vector<std::string>& components,
                             std::span<const uint8_t> bytes, int64_t modified_seconds);

// True when write_file_below() would find the name taken, on the same way
// down: a file or folder of exactly that name is there.
bool file_exists_below(const std::filesystem::path& folder, const std::vector<std::string>& components);

// True when the system takes a file of this name (one path component, any
// extension) for a device, so that no file of that name can be written:
// on Windows CON, COM5, LPT9.TXT, CONIN$ and the like; never on POSIX,
// where such names are plain names.
bool is_host_device_name(const std::string& name);

}  // namespace pack
