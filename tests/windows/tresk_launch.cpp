// Starts a Windows program with its environment changed, for the end-to-end tests under Wine,
// which sets some variables (COMSPEC among them) itself whatever the caller's environment holds.
//
//   tresk_launch [NAME=VALUE | -NAME]... -- PROGRAM [ARGUMENT]...
//
// NAME=VALUE sets a variable, -NAME removes it. The program shares the standard handles and the
// console, and its exit status is the launcher's.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool same_name(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(),
                                                static_cast<int>(a.size()), b.data(),
                                                static_cast<int>(b.size())) == CSTR_EQUAL;
}

std::string name_of(const std::string& entry) {
  // A leading '=' belongs to the name (the current directories of drives).
  return entry.substr(0, entry.find('=', 1));
}

}  // namespace

int main(int argc, char** argv) {
  int at = 1;
  std::vector<std::string> changes;
  while (at < argc && std::strcmp(argv[at], "--") != 0) changes.emplace_back(argv[at++]);
  if (at + 1 >= argc) {
    std::fputs("usage: tresk_launch [NAME=VALUE | -NAME]... -- PROGRAM [ARGUMENT]...\n", stderr);
    return 127;
  }
  const std::string program = argv[at + 1];

  std::vector<std::string> entries;
  char* block = GetEnvironmentStringsA();
  for (const char* p = block; *p != '\0'; p += std::strlen(p) + 1) entries.emplace_back(p);
  FreeEnvironmentStringsA(block);
  for (const std::string& change : changes) {
    const bool removal = change[0] == '-';
    const std::string name = removal ? change.substr(1) : name_of(change);
    std::vector<std::string> kept;
    for (const std::string& e : entries)
      if (!same_name(name_of(e), name)) kept.push_back(e);
    if (!removal) kept.push_back(change);
    entries.swap(kept);
  }
  std::string environment;
  for (const std::string& e : entries) environment += e + '\0';
  environment += '\0';

  std::string command = "\"" + program + "\"";
  // The tests' arguments hold no quote or backslash: quoting each is enough.
  for (int i = at + 2; i < argc; ++i) command += " \"" + std::string(argv[i]) + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                      environment.data(), nullptr, &startup, &child)) {
    std::fprintf(stderr, "tresk_launch: %s cannot be started (error %lu)\n", program.c_str(),
                 GetLastError());
    return 127;
  }
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 127;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hProcess);
  CloseHandle(child.hThread);
  return static_cast<int>(status);
}
