// Stands in for the command processor in the end-to-end tests under Wine: started as COMSPEC,
// or as cmd.exe found on PATH, it appends to command-probe.log in its current directory the
// command line it was given and how many bytes the program's captured standard output (the
// file .stdout there) held when it started, so a test sees what ran and that it ran before the
// banner. It takes a moment first, so a program that does not wait for it ends before the log
// is written.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

int main() {
  long long output_size = -1;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (GetFileAttributesExA(".stdout", GetFileExInfoStandard, &data))
    output_size = static_cast<long long>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  Sleep(500);
  std::FILE* log = std::fopen("command-probe.log", "ab");
  if (log == nullptr) return 1;
  std::fprintf(log, "%s\n%lld\n", GetCommandLineA(), output_size);
  std::fclose(log);
  return 0;
}
