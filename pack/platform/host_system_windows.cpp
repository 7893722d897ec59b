#include "pack/platform/host_system.h"

#include "pack/platform/error_texts.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <winternl.h>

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

// A system error code in the words errno's values get (error_texts.h);
// a code without words of its own keeps the system's message, without its
// line end.
std::string system_message(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return errno_text(ENOENT);
    case ERROR_PATH_NOT_FOUND: return creation_errno_text(ENOENT);
    case ERROR_ACCESS_DENIED: return errno_text(EACCES);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "another program has the file open";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return errno_text(ENOSPC);
    case ERROR_WRITE_PROTECT: return errno_text(EROFS);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return errno_text(EEXIST);
    case ERROR_DIRECTORY: return "it is no folder";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return errno_text(EINVAL);
    case ERROR_INVALID_HANDLE: return "it is a device, not a file";
    case ERROR_FILENAME_EXCED_RANGE: return errno_text(ENAMETOOLONG);
    case ERROR_NOT_READY: return "the drive is not ready";
    case ERROR_INVALID_DRIVE: return "no such drive";
    default: break;
  }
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

bool set_handle_modified_seconds(HANDLE file, int64_t seconds) {
  const uint64_t ticks = static_cast<uint64_t>((seconds + EPOCH_DIFFERENCE_SECONDS) * TICKS_PER_SECOND);
  const FILETIME written = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  return SetFileTime(file, nullptr, nullptr, &written) != 0;
}

// A temporary's name is its file's name and a random suffix, tried afresh
// while the name is taken.
constexpr int TEMPORARY_NAME_ATTEMPTS = 100;
std::wstring random_suffix() {
  static std::mutex random_lock;
  static std::mt19937_64 random{std::random_device{}()};
  uint64_t suffix = 0;
  {
    const std::lock_guard<std::mutex> held(random_lock);
    suffix = random();
  }
  wchar_t digits[8];
  std::swprintf(digits, 8, L".%06llx", static_cast<unsigned long long>(suffix & 0xFFFFFF));
  return digits;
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

std::string error_text(const std::error_code& error) {
  if (error.category() == std::system_category()) return system_message(static_cast<DWORD>(error.value()));
  if (error.category() == std::generic_category()) return errno_text(error.value());
  return error.message();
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
  // CREATE_NEW never opens an existing file. Windows files have no execute
  // permission.
  for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS; ++attempt) {
    const std::wstring name = file.wstring() + random_suffix();
    const std::lock_guard<std::mutex> held(temporaries_lock);
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
      error = "cannot create " + path_text(file) + ": " + system_message(code);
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
  error = "cannot create " + path_text(file) + ": no free temporary name";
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
  if (is_host_device_name(path_text(name))) return "the name " + shown + " is a device name on this system";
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

namespace {

// Files below a folder, reached by handle: each folder is opened from the
// handle of the one above it without following a reparse point (a symbolic
// link or junction), and is then used only through that handle. The system
// also finds a file by its short name (LONG~LMQ.TXT for longfilename.txt),
// so every handle is checked to be the file of exactly the name asked for.

constexpr NTSTATUS NAME_NOT_FOUND = static_cast<NTSTATUS>(0xC0000034);
constexpr NTSTATUS NAME_COLLISION = static_cast<NTSTATUS>(0xC0000035);
constexpr NTSTATUS NOT_A_FOLDER = static_cast<NTSTATUS>(0xC0000103);

class Handle {
 public:
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
  Handle& operator=(Handle&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~Handle() { close(); }
  void take(HANDLE handle) {
    close();
    handle_ = handle;
  }
  void close() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

constexpr ACCESS_MASK FOLDER_ACCESS = FILE_TRAVERSE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

std::string status_message(NTSTATUS status) { return system_message(RtlNtStatusToDosError(status)); }

// `name` in the folder `folder`, itself and not what a reparse point there
// leads to.
NTSTATUS open_in_folder(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share, ULONG disposition,
                        ULONG options, Handle& opened) {
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(name.c_str());
  text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = INVALID_HANDLE_VALUE;
  const NTSTATUS status =
      NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share, disposition,
                   options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  if (status >= 0) opened.take(handle);
  return status;
}

// Where `handle` is: its volume's serial number, then its path on that
// volume as the system resolves it (long names, where the file system
// keeps short ones too; no link), and its attributes. False and the last
// error set when the system cannot tell it.
bool resolved_path(HANDLE handle, std::wstring& path, DWORD& attributes) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return false;
  attributes = information.dwFileAttributes;
  wchar_t volume[10];
  std::swprintf(volume, 10, L"%08lx", static_cast<unsigned long>(information.dwVolumeSerialNumber));
  // The normalized name where the file system gives one, else the name it
  // keeps (on a file system without short names the two are the same).
  constexpr auto NORMALIZED_NAME = static_cast<FILE_INFORMATION_CLASS>(48);
  constexpr NTSTATUS BUFFER_OVERFLOW = static_cast<NTSTATUS>(0x80000005);
  constexpr NTSTATUS UNKNOWN_CLASSES[] = {static_cast<NTSTATUS>(0xC0000002), static_cast<NTSTATUS>(0xC0000003),
                                          static_cast<NTSTATUS>(0xC000000D), static_cast<NTSTATUS>(0xC00000BB)};
  std::vector<uint8_t> buffer(sizeof(FILE_NAME_INFORMATION) + MAX_PATH * sizeof(wchar_t));
  for (const FILE_INFORMATION_CLASS kind : {NORMALIZED_NAME, FileNameInformation}) {
    NTSTATUS status;
    auto* name = reinterpret_cast<FILE_NAME_INFORMATION*>(buffer.data());
    for (;;) {
      IO_STATUS_BLOCK io{};
      status = NtQueryInformationFile(handle, &io, name, static_cast<ULONG>(buffer.size()), kind);
      if (status != BUFFER_OVERFLOW) break;
      buffer.resize(sizeof(FILE_NAME_INFORMATION) + name->FileNameLength);
      name = reinterpret_cast<FILE_NAME_INFORMATION*>(buffer.data());
    }
    if (std::find(std::begin(UNKNOWN_CLASSES), std::end(UNKNOWN_CLASSES), status) != std::end(UNKNOWN_CLASSES) &&
        kind == NORMALIZED_NAME) {
      continue;
    }
    if (status < 0) {
      SetLastError(RtlNtStatusToDosError(status));
      return false;
    }
    path.assign(volume).append(name->FileName, name->FileNameLength / sizeof(wchar_t));
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return true;
  }
  return false;
}

bool same_name(std::wstring_view one, std::wstring_view other) {
  return CompareStringOrdinal(one.data(), static_cast<int>(one.size()), other.data(), static_cast<int>(other.size()),
                              TRUE) == CSTR_EQUAL;
}

// Why `opened`, got for `name` in the folder at `folder_path`, is not the
// file or folder of exactly that name there: a reparse point, a path
// elsewhere (where the system followed a link itself) or another name of
// a file. Empty when it is that name's own file; `is_folder` tells its kind.
std::string identity_problem(HANDLE opened, const std::wstring& folder_path, const std::wstring& name,
                             std::wstring& opened_path, bool& is_folder) {
  DWORD attributes = 0;
  if (!resolved_path(opened, opened_path, attributes)) return system_message(GetLastError());
  is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const size_t cut = opened_path.rfind(L'\\');
  const std::wstring_view above = std::wstring_view(opened_path).substr(0, cut == std::wstring::npos ? 0 : cut);
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || cut == std::wstring::npos ||
      !same_name(above, folder_path)) {
    return "a symbolic link or junction is in the way";
  }
  const std::wstring_view own_name = std::wstring_view(opened_path).substr(cut + 1);
  if (!same_name(own_name, name)) {
    return utf8_of(name.data(), name.size()) + " is another name (a short name) of " +
           utf8_of(own_name.data(), own_name.size());
  }
  return {};
}

// An open folder and its resolved path.
struct OpenFolder {
  Handle handle;
  std::wstring path;
};

// Opens `folder` (a link followed: the user named it) and then each of
// `names` below it, from the handle of the one before, made where missing
// when `make`, each checked to be exactly that folder. Returns why it
// cannot, empty on success.
std::string open_folders_below(const fs::path& folder, const std::vector<std::string>& names, bool make,
                               OpenFolder& at) {
  at.handle.take(CreateFileW(folder.c_str(), FOLDER_ACCESS, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  DWORD attributes = 0;
  if (at.handle.get() == INVALID_HANDLE_VALUE || !resolved_path(at.handle.get(), at.path, attributes)) {
    return system_message(GetLastError());
  }
  for (const std::string& name : names) {
    const std::wstring wide = host_path(name).native();
    OpenFolder below;
    const NTSTATUS status = open_in_folder(at.handle.get(), wide, FOLDER_ACCESS,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           make ? FILE_OPEN_IF : FILE_OPEN, FILE_DIRECTORY_FILE, below.handle);
    if (status == NAME_NOT_FOUND) return name + " is missing";
    if (status == NOT_A_FOLDER || status == NAME_COLLISION) return "a file or link is in the way at " + name;
    if (status < 0) return name + " cannot be opened as a folder (" + status_message(status) + ")";
    bool is_folder = false;
    if (std::string problem = identity_problem(below.handle.get(), at.path, wide, below.path, is_folder);
        !problem.empty()) {
      return problem;
    }
    at = std::move(below);
  }
  return {};
}

// What holds `name` in the folder: nothing (false), or a file or folder of
// exactly that name (true); `problem` set when something else does.
bool find_in_folder(const OpenFolder& folder, const std::wstring& name, std::string& problem, bool& is_folder) {
  Handle existing;
  const NTSTATUS status = open_in_folder(folder.handle.get(), name, FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN, 0, existing);
  if (status == NAME_NOT_FOUND) return false;
  if (status < 0) {
    problem = "what holds the name cannot be opened (" + status_message(status) + ")";
    return false;
  }
  std::wstring path;
  problem = identity_problem(existing.get(), folder.path, name, path, is_folder);
  return problem.empty();
}

// The data, dated, into a fresh file in the folder, which then takes
// `name`: replacing the file there only when `replace`, else only where
// the name is still free. `shown` names the file in messages.
std::string write_into_folder(const OpenFolder& folder, const std::wstring& name, bool replace,
                              std::span<const uint8_t> bytes, int64_t modified_seconds, const fs::path& shown) {
  Handle fresh;
  std::wstring fresh_name;
  // An interrupt removes it by the name the walk checked.
  fs::path guarded;
  {
    const std::lock_guard<std::mutex> held(temporaries_lock);
    NTSTATUS status = NAME_COLLISION;
    for (int attempt = 0; attempt < TEMPORARY_NAME_ATTEMPTS && status == NAME_COLLISION; ++attempt) {
      fresh_name = name + random_suffix();
      status = open_in_folder(folder.handle.get(), fresh_name, GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, FILE_CREATE, FILE_NON_DIRECTORY_FILE, fresh);
    }
    if (status < 0) return "cannot create " + path_text(shown) + ": " + status_message(status);
    guarded = shown.parent_path() / fresh_name;
    temporaries().insert(guarded.native());
  }
  std::string error;
  for (size_t done = 0; done < bytes.size() && error.empty();) {
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(fresh.get(), bytes.data() + done, piece, &written, nullptr) || written == 0) {
      error = "cannot write " + path_text(shown) + ": " + system_message(GetLastError());
    }
    done += written;
  }
  if (error.empty() && !set_handle_modified_seconds(fresh.get(), modified_seconds)) {
    error = "cannot set the date of " + path_text(shown) + ": " + system_message(GetLastError());
  }
  if (error.empty()) {
    // The native call: the documented one takes the new name for a path
    // of its own on some systems, not for a name in RootDirectory.
    std::vector<uint8_t> buffer(sizeof(FILE_RENAME_INFORMATION) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    rename->ReplaceIfExists = replace;
    rename->RootDirectory = folder.handle.get();
    rename->FileNameLength = static_cast<ULONG>(name.size() * sizeof(wchar_t));
    std::memcpy(rename->FileName, name.data(), name.size() * sizeof(wchar_t));
    IO_STATUS_BLOCK io{};
    if (const NTSTATUS status = NtSetInformationFile(fresh.get(), &io, rename, static_cast<ULONG>(buffer.size()),
                                                     FileRenameInformation);
        status < 0) {
      error = "cannot write " + path_text(shown) + ": " + status_message(status);
    }
  }
  if (!error.empty()) {
    FILE_DISPOSITION_INFO gone{TRUE};
    SetFileInformationByHandle(fresh.get(), FileDispositionInfo, &gone, sizeof gone);
  }
  fresh.close();
  forget_temporary(guarded);
  return error;
}

}  // namespace

std::string write_file_below(const fs::path& folder, const std::vector<std::string>& components,
                             std::span<const uint8_t> bytes, int64_t modified_seconds) {
  fs::path shown = folder;
  for (const std::string& component : components) shown /= host_path(component);
  const std::vector<std::string> folders(components.begin(), components.end() - 1);
  OpenFolder at;
  if (std::string problem = open_folders_below(folder, folders, true, at); !problem.empty()) {
    return "cannot make the folders of " + path_text(shown) + ": " + problem;
  }
  const std::wstring name = host_path(components.back()).native();
  std::string problem;
  bool is_folder = false;
  const bool exists = find_in_folder(at, name, problem, is_folder);
  if (!problem.empty()) return "cannot write " + path_text(shown) + ": " + problem + "; not replaced";
  if (exists && is_folder) return path_text(shown) + " exists and is a folder; not replaced";
  return write_into_folder(at, name, exists, bytes, modified_seconds, shown);
}

bool file_exists_below(const fs::path& folder, const std::vector<std::string>& components) {
  const std::vector<std::string> folders(components.begin(), components.end() - 1);
  OpenFolder at;
  if (!open_folders_below(folder, folders, false, at).empty()) return false;
  std::string problem;
  bool is_folder = false;
  return find_in_folder(at, host_path(components.back()).native(), problem, is_folder);
}

bool is_host_device_name(const std::string& name) {
  // Windows reads the part before a dot or a colon, blanks at its end
  // dropped, as a device's name, in either case: COM1 to COM9 and LPT1 to
  // LPT9 (and with a superscript 1, 2 or 3), CON, PRN, AUX, NUL and the
  // console's own CONIN$ and CONOUT$. Entries never reach those of them
  // that are DOS devices too; a host path can.
  const std::wstring wide = host_path(name).native();
  size_t end = std::min(wide.find_first_of(L".:"), wide.size());
  while (end > 0 && wide[end - 1] == L' ') --end;
  std::wstring base = wide.substr(0, end);
  for (wchar_t& c : base) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (base == device) return true;
  }
  const bool numbered = base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT"));
  return numbered && std::wstring_view(L"123456789\u00B9\u00B2\u00B3").find(base[3]) != std::wstring_view::npos;
}

}  // namespace pack
