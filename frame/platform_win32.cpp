// The platform layer on Windows: the console, the command processor and files through the Win32 API.
#include "frame/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <float.h>
#include <io.h>
#include <malloc.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace frame::platform {
namespace {

// The rest of the frame keeps files as small integers: a handle's value is
// one. Handles of the kernel are 32-bit values even in a 64-bit process, and
// never negative, so nothing else needs keeping.
int keep_handle(HANDLE h) { return static_cast<int>(reinterpret_cast<std::intptr_t>(h)); }

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd)); }

int last_error() { return static_cast<int>(GetLastError()); }

void write_crt(int fd, std::string_view bytes) {
  // Console output is best effort: a closed or full stream must not stop a batch.
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    unsigned chunk = left > (1u << 30) ? (1u << 30) : static_cast<unsigned>(left);
    int n = _write(fd, p, chunk);
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

int open_with(const std::string& path, DWORD access, DWORD disposition, int* error) {
  // Others may read and write alongside, as with any file opened without a
  // restriction; a program that forbids it makes this open fail instead.
  HANDLE h = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *error = last_error();
    return -1;
  }
  return keep_handle(h);
}

}  // namespace

void keep_heap_top() {}  // the system heap keeps its own
void keep_memory_for_reads() {}

void init() {
  // Records carry their own CR LF: the runtime must not add a CR before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // Floating-point exceptions stay masked, and x87 code rounds to double as
  // the numeric conversion expects (the compiler's own code uses SSE2).
  _controlfp(_MCW_EM, _MCW_EM);
#if defined(__i386__) || defined(_M_IX86)
  _controlfp(_PC_53, _MCW_PC);
#endif
}

bool stdout_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void write_stdout(std::string_view bytes) { write_crt(_fileno(stdout), bytes); }
void write_stderr(std::string_view bytes) { write_crt(_fileno(stderr), bytes); }

void write_console_window(std::string_view bytes) {
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) {
    write_stderr(bytes);  // no console window: a detached or service run
    return;
  }
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    DWORD chunk = left > 16384 ? 16384 : static_cast<DWORD>(left);
    DWORD written = 0;
    if (!WriteConsoleA(console, p, chunk, &written, nullptr) || written == 0) break;
    p += written;
    left -= written;
  }
  CloseHandle(console);
  if (left > 0) write_stderr(std::string_view(p, left));
}

bool clear_console(int* error) {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec == nullptr) {
    if (std::system("cls") != -1) return true;
    *error = errno;
    return false;
  }
  std::string command = std::string(comspec) + " /c " + "cls";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  // A command processor that cannot be started leaves the console as it is.
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                     nullptr, nullptr, &startup, &child)) {
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
  }
  return true;
}

// The file system already matches names without regard to case and takes
// both separators.
std::string name_text(std::string_view name) {
  if (name.empty()) return {};
  // The ANSI code page's bytes, through UTF-16, to UTF-8; a name too long for an int is no
  // name Windows gives.
  const int size = static_cast<int>(name.size());
  const int wide = MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
  if (wide <= 0) return std::string(name);
  std::wstring w(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), size, &w[0], wide);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string(name);
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, &out[0], bytes, nullptr, nullptr);
  return out;
}

std::string url_bytes(std::string_view name) { return name_text(name); }

std::string match_name(std::string_view folder, std::string_view name, entry_kind* kind,
                       listings&) {
  std::string path(name);
  const bool relative = !path.empty() && path[0] != '/' && path[0] != '\\' &&
                        !(path.size() > 1 && path[1] == ':');
  if (!folder.empty() && relative) {
    std::string prefix(folder);
    if (prefix.back() != '/' && prefix.back() != '\\') prefix += '\\';
    path = prefix + path;
  }
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *kind = entry_kind::missing;
  } else {
    *kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? entry_kind::directory : entry_kind::file;
  }
  return path;
}

struct listings::kept {};
listings::listings() = default;
listings::~listings() = default;

int open_read(const std::string& path, int* error) {
  return open_with(path, GENERIC_READ, OPEN_EXISTING, error);
}
int open_write(const std::string& path, int* error) {
  return open_with(path, GENERIC_WRITE, OPEN_ALWAYS, error);
}
int create_empty(const std::string& path, int* error, listings&) {
  return open_with(path, GENERIC_WRITE, CREATE_NEW, error);
}

long long read_some(int fd, char* buffer, std::size_t size, int* error) {
  DWORD wanted = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  DWORD got = 0;
  if (ReadFile(handle_of(fd), buffer, wanted, &got, nullptr)) return static_cast<long long>(got);
  // The writing end of a pipe closing is the end of its data.
  if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
  *error = last_error();
  return -1;
}

bool write_all(int fd, const char* bytes, std::size_t size, int* error) {
  while (size > 0) {
    DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(handle_of(fd), bytes, chunk, &written, nullptr)) {
      *error = last_error();
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

bool truncate_at(int fd, std::uint64_t size, int* error) {
  // The file position is kept, as a truncation by size leaves it.
  HANDLE h = handle_of(fd);
  LARGE_INTEGER zero{}, here{}, end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(h, zero, &here, FILE_CURRENT) ||
      !SetFilePointerEx(h, end, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) {
    *error = last_error();
    return false;
  }
  SetFilePointerEx(h, here, nullptr, FILE_BEGIN);
  return true;
}

long long regular_file_size(int fd) {
  HANDLE h = handle_of(fd);
  LARGE_INTEGER size{};
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) return -1;
  return static_cast<long long>(size.QuadPart);
}

bool close_file(int fd, int* error) {
  const bool closed = CloseHandle(handle_of(fd)) != 0;
  if (!closed) *error = static_cast<int>(GetLastError());
  return closed;
}

std::string_view error_text(int error, char (&buffer)[256]) {
  // English whatever the user's language, as the reports are; the text keeps
  // the line end the system gives it.
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  const DWORD code = static_cast<DWORD>(error);
  DWORD n = FormatMessageA(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                           buffer, sizeof buffer, nullptr);
  if (n == 0) {
    n = FormatMessageA(flags, nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer,
                       sizeof buffer, nullptr);
  }
  if (n == 0) {
    const int written = std::snprintf(buffer, sizeof buffer, "Unknown error %d", error);
    return std::string_view(buffer, written > 0 ? static_cast<std::size_t>(written) : 0);
  }
  return std::string_view(buffer, n);
}

// No large pages without a privilege few users hold: ordinary heap blocks.
void* allocate_block(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }
void release_block(void* block, std::size_t) { std::free(block); }

void* block_cache::take(std::size_t bytes) { return allocate_block(bytes); }
void block_cache::keep(void* block, std::size_t bytes) { release_block(block, bytes); }
void block_cache::give_back() {}

std::uint64_t memory_in_use() {
  // The blocks in use on the runtime's heap, as the allocator would count them.
  std::uint64_t used = 0;
  _HEAPINFO entry{};
  entry._pentry = nullptr;
  while (_heapwalk(&entry) == _HEAPOK) {
    if (entry._useflag == _USEDENTRY) used += entry._size;
  }
  return used;
}

void exit_process(int status) { std::exit(status); }

}  // namespace frame::platform
