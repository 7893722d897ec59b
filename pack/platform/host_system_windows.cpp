#include "pack/platform/host_system.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <random>
#include <set>

namespace pack {
namespace {

namespace fs = std::filesystem;

// Seconds between 1601, where Windows counts file times from in 100 ns
// ticks, and 1970.
constexpr int64_t TICKS_PER_SECOND = 10'000'000;
constexpr int64_t EPOCH_DIFFERENCE_SECONDS = 11'644'473'600;

std::string utf8_of(const wchar_t* text, size_t length) {
  if (length == 0) return {};
  const int count = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), count, nullptr, nullptr);
  return out;
}

// The system's message for an error code, without its line end.
std::string system_message(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length > 0 ? utf8_of(text, length) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

// The temporaries an interrupt removes. The console's interrupt handler runs
// in a thread of its own, so a lock guards them. Each is open with delete
// sharing: removing it while it is open takes effect when the ending process
// closes it.
std::mutex temporaries_lock;
std::set<std::wstring>& temporaries() {
  static std::set<std::wstring> names;
  return names;
}

BOOL WINAPI remove_temporaries_on_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  {
    const std::lock_guard<std::mutex> held(temporaries_lock);
    for (const std::wstring& name : temporaries()) DeleteFileW(name.c_str());
  }
  // The default handler goes on to end the process.
  return FALSE;
}

}  // namespace

std::vector<std::string> start_process(int, char**) {
  // The arguments as typed, in any letters: the wide command line, not the
  // narrow argv of the system's code page.
  std::vector<std::string> words;
  int count = 0;
  if (wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int at = 1; at < count; ++at) words.push_back(utf8_of(wide[at], std::wcslen(wide[at])));
    LocalFree(wide);
  }
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // A console that does not take UTF-8 keeps its code page.
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCtrlHandler(remove_temporaries_on_interrupt, TRUE);
  return words;
}

fs::path host_path(const std::string& text) {
  if (text.empty()) return {};
  const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
  return wide;
}

std::string path_text(const fs::path& path) { return utf8_of(path.c_str(), path.native().size()); }

std::string expand_path_argument(const std::string& argument, std::vector<std::string>& paths) {
  const bool literal = argument.starts_with("\\\\?\\");
  const size_t wildcard = argument.find_first_of("*?");
  if (literal || wildcard == std::string::npos) {
    paths.push_back(argument);
    return {};
  }
  // The folder part as typed, separator and drive included.
  const size_t name_at = argument.find_last_of("\\/:") + 1;  // 0 when there is none
  if (wildcard < name_at) return argument + ": '*' and '?' stand only in the last name of a path";
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(host_path(argument).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                         nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return "no file or folder matches " + argument;
    return "cannot search for " + argument + ": " + system_message(code);
  }
  std::vector<std::string> names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(utf8_of(name.c_str(), name.size()));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  if (names.empty()) return "no file or folder matches " + argument;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) paths.push_back(argument.substr(0, name_at) + name);
  return {};
}

bool stderr_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

bool file_modified_seconds(const fs::path& file, int64_t& seconds) {
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &info)) return false;
  const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                             info.ftLastWriteTime.dwLowDateTime);
  seconds = ticks / TICKS_PER_SECOND - EPOCH_DIFFERENCE_SECONDS + (ticks % TICKS_PER_SECOND > 0 ? 1 : 0);
  return true;
}

bool set_file_modified_seconds(const fs::path& file, int64_t seconds) {
  // Changing the times takes no write access to the data, so a read-only
  // file gets its date too.
  const HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const uint64_t ticks = static_cast<uint64_t>((seconds + EPOCH_DIFFERENCE_SECONDS) * TICKS_PER_SECOND);
  const FILETIME written = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  const bool set = SetFileTime(handle, nullptr, nullptr, &written) != 0;
  CloseHandle(handle);
  return set;
}

fs::path own_program_folder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) return fs::path(name.substr(0, length)).parent_path();
    name.resize(name.size() * 2);
  }
}

// The system's heap gives large blocks back to the system when they are
// freed; there is nothing to set.
void return_freed_memory_at_once() {}

// Windows sets no limit on a process's address space of its own.
uint64_t address_space_left() { return NO_ADDRESS_SPACE_LIMIT; }

// A thread's stack, as the executable's header reserves it.
uint64_t worker_thread_reserve() { return 1u << 20; }

std::FILE* open_host_file(const fs::path& file, const char* mode) {
  const std::wstring wide_mode(mode, mode + std::strlen(mode));
  return _wfopen(file.c_str(), wide_mode.c_str());
}

bool list_folder(const fs::path& folder, std::vector<FolderEntry>& entries, std::error_code& error) {
  // The system's own search, not the C library's opendir, which builds its
  // pattern in a buffer of MAX_PATH characters and, given a longer path,
  // lists the current folder instead.
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder / L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    error.assign(static_cast<int>(GetLastError()), std::system_category());
    return false;
  }
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    // A symbolic link or junction is a reparse point; one to a folder has the
    // folder attribute too.
    entries.push_back({folder / name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0});
  } while (FindNextFileW(search, &found));
  const DWORD ended = GetLastError();
  FindClose(search);
  if (ended != ERROR_NO_MORE_FILES) error.assign(static_cast<int>(ended), std::system_category());
  return !error;
}

std::FILE* create_file_beside(const fs::path& file, bool, fs::path& made, std::string& error) {
  // A random suffix, tried afresh while the name is taken; CREATE_NEW never
  // opens an existing file. Windows files have no execute permission.
  static std::mutex random_lock;
  static std::mt19937_64 random{std::random_device{}()};
  constexpr int ATTEMPTS = 100;
  for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
    uint64_t suffix = 0;
    {
      const std::lock_guard<std::mutex> held(random_lock);
      suffix = random();
    }
    wchar_t digits[8];
    std::swprintf(digits, 8, L".%06llx", static_cast<unsigned long long>(suffix & 0xFFFFFF));
    const std::wstring name = file.wstring() + digits;
    const std::lock_guard<std::mutex> held(temporaries_lock);
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      error = "cannot write beside " + path_text(file) + ": " + system_message(code);
      return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* out = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (out == nullptr) {
      error = "cannot write " + path_text(name);
      if (fd < 0) CloseHandle(handle); else _close(fd);
      DeleteFileW(name.c_str());
      return nullptr;
    }
    temporaries().insert(name);
    made = name;
    return out;
  }
  error = "cannot write beside " + path_text(file) + ": no free temporary name";
  return nullptr;
}

bool replace_with_file(const fs::path& temporary, const fs::path& file, std::string& error) {
  const bool moved = MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!moved) error = "cannot write " + path_text(file) + ": " + system_message(GetLastError());
  forget_temporary(temporary);
  return moved;
}

void forget_temporary(const fs::path& temporary) {
  const std::lock_guard<std::mutex> held(temporaries_lock);
  temporaries().erase(temporary.wstring());
}

namespace {

std::optional<FileIdentity> identity_of_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return std::nullopt;
  return FileIdentity{information.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

}  // namespace

std::optional<FileIdentity> file_identity(const fs::path& file) {
  // Opened without access to the data, which any file allows; a folder
  // opens with backup semantics.
  const HANDLE opened = CreateFileW(file.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = identity_of_handle(opened);
  CloseHandle(opened);
  return identity;
}

std::optional<FileIdentity> stream_identity(std::FILE* stream) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return std::nullopt;
  return identity_of_handle(handle);
}

namespace {

// A Windows path as the part that names no folder to make (a drive, a
// root, a share, the prefix of the extended or device form) and the names
// after it. The extended form \\?\ takes every name as it stands: '/' is
// no separator there, and "." and ".." are names.
struct WindowsPath {
  std::wstring root;
  std::vector<std::wstring> names;
  bool literal = false;
};

WindowsPath split_windows_path(const std::wstring& text) {
  WindowsPath split;
  split.literal = text.starts_with(L"\\\\?\\");
  const bool device_form = split.literal || text.starts_with(L"\\\\.\\");
  const auto is_separator = [&split](wchar_t c) { return c == L'\\' || (c == L'/' && !split.literal); };
  size_t at = 0;
  const auto pass_names = [&](int count) {
    for (; count > 0; --count) {
      while (at < text.size() && !is_separator(text[at])) ++at;
      while (at < text.size() && is_separator(text[at])) ++at;
    }
  };
  if (device_form) {
    at = 4;
    // A drive (C: and its separator) or a share (UNC, server, share).
    pass_names(text.compare(4, 4, L"UNC\\") == 0 ? 3 : 1);
  } else if (text.size() >= 2 && is_separator(text[0]) && is_separator(text[1])) {
    at = 2;
    pass_names(2);  // the server and the share
  } else {
    if (text.size() >= 2 && text[1] == L':') at = 2;
    while (at < text.size() && is_separator(text[at])) ++at;
  }
  split.root = text.substr(0, at);
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && !is_separator(text[end])) ++end;
    if (end > at) split.names.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return split;
}

// Why Windows cannot give a folder the name `name`; empty when it can.
std::string windows_name_problem(const std::wstring& name) {
  constexpr size_t LONGEST_NAME = 255;
  std::string shown = "\"";
  shown += path_text(name);
  shown += '"';
  if (name.back() == L'.' || name.back() == L' ') {
    return "the name " + shown + " ends in a dot or a blank, which Windows drops from a name";
  }
  for (const wchar_t c : name) {
    if (c < 0x20 || std::wcschr(L"<>:\"/|?*", c) != nullptr) {
      return "the name " + shown + " holds a character Windows names cannot hold";
    }
  }
  if (name.size() > LONGEST_NAME) {
    return "a name of " + std::to_string(name.size()) + " characters, longer than the " +
           std::to_string(LONGEST_NAME) + " a Windows name may have";
  }
  return {};
}

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  return folder.back() == L'\\' || folder.back() == L'/' || folder.back() == L':' ? folder + name
                                                                                    : folder + L"\\" + name;
}

// Why `folder` cannot be made, before anything is: a name Windows refuses or
// drops, or a file on the way. Below the first missing folder, ".." goes
// back up by its name, as Windows takes it.
std::string unmakeable_folder_problem(const fs::path& folder) {
  const WindowsPath split = split_windows_path(folder.native());
  std::wstring at = split.root;  // the deepest folder on the way that exists
  size_t missing = 0;
  for (const std::wstring& name : split.names) {
    if (name == L"." || name == L"..") {
      if (split.literal) {
        return "the extended form \\\\?\\ takes \"" + path_text(name) + "\" as a name, which no folder may have";
      }
      if (missing > 0) {
        if (name == L"..") --missing;
      } else if (name == L"..") {
        at = joined(at, name);
      }
      continue;
    }
    if (const std::string problem = windows_name_problem(name); !problem.empty()) return problem;
    if (missing > 0) {
      ++missing;
      continue;
    }
    const std::wstring next = joined(at, name);
    const DWORD attributes = GetFileAttributesW(next.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return path_text(next) + " is a file, not a folder";
      at = next;
      continue;
    }
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
      return "cannot look at " + path_text(next) + ": " + system_message(code);
    }
    ++missing;
  }
  return {};
}

}  // namespace

std::string make_folder(const fs::path& folder) {
  if (const std::string problem = unmakeable_folder_problem(folder); !problem.empty()) {
    return "cannot open the folder " + path_text(folder) + ": " + problem;
  }
  std::error_code made;
  fs::create_directories(folder, made);  // a failure shows in the open below
  // Opened, not only looked up: NUL and CON pass for folders by name.
  const HANDLE opened = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  DWORD code = opened == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  if (opened != INVALID_HANDLE_VALUE) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(opened, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      code = ERROR_DIRECTORY;
    }
    CloseHandle(opened);
  }
  if (code != ERROR_SUCCESS) return "cannot open the folder " + path_text(folder) + ": " + system_message(code);
  return {};
}

std::string write_file_below(const fs::path& folder, const std::vector<std::string>& components,
                             std::span<const uint8_t> bytes, int64_t modified_seconds) {
  // Windows has links too (symbolic links and junctions, both reparse
  // points): none is followed on the way down, nor replaced at the end.
  fs::path at = folder;
  for (size_t index = 0; index < components.size(); ++index) {
    at /= host_path(components[index]);
    const DWORD attributes = GetFileAttributesW(at.c_str());
    const bool last = index + 1 == components.size();
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (!last && !CreateDirectoryW(at.c_str(), nullptr)) {
        return "cannot make the folder " + path_text(at) + ": " + system_message(GetLastError());
      }
      continue;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return "cannot write " + path_text(at) + ": a symbolic link or junction is in the way";
    }
    const bool is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!last && !is_folder) return "cannot make the folders of " + path_text(at) + ": a file is in the way";
    if (last && is_folder) return path_text(at) + " exists and is a folder; not replaced";
  }
  std::string error;
  fs::path fresh;
  std::FILE* out = create_file_beside(at, false, fresh, error);
  if (out == nullptr) return error;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    error = "cannot write " + path_text(at) + ": " + std::strerror(errno);
  }
  if (std::fclose(out) != 0 && error.empty()) error = "cannot write " + path_text(at) + ": " + std::strerror(errno);
  if (error.empty() && !set_file_modified_seconds(fresh, modified_seconds)) {
    error = "cannot set the date of " + path_text(at) + ": " + system_message(GetLastError());
  }
  if (error.empty() && replace_with_file(fresh, at, error)) return {};
  DeleteFileW(fresh.c_str());
  forget_temporary(fresh);
  return error;
}

}  // namespace pack
