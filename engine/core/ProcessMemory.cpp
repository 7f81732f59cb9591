/*
 * Reads the process's memory figures from /proc and the allocator, and can hand resident code
 * pages back to the kernel. The functions share no state.
 */
#include "engine/core/ProcessMemory.h"

#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace engine::memory {

double ResidentMB() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long size = 0, resident = 0;
  int got = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  // The second field of statm counts pages: 2560 pages of 4096 bytes are 10 MB.
  return got == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

double PeakResidentMB() {
  double kb = 0;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
    std::fclose(f);
  }
  if (kb <= 0) {  // no /proc: the coarser figure is better than none
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    kb = double(ru.ru_maxrss);
  }
  return kb / 1024.0;
}

double HeapInUseMB() {
#if defined(__EMSCRIPTEN__)
  struct mallinfo mi = mallinfo();  // no mallinfo2 outside glibc; the browser's heap fits in an int
#else
  struct mallinfo2 mi = mallinfo2();
#endif
  // Large blocks get their own mappings outside the arena and are counted in hblkhd, so both parts
  // are needed.
  return double(mi.uordblks + mi.hblkhd) / (1024.0 * 1024.0);
}

size_t ReleaseLibraryCode(const char* fileNamePart) {
  size_t released = 0;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (!fileNamePart || !*fileNamePart) return 0;
  std::FILE* f = std::fopen("/proc/self/maps", "r");
  if (!f) return 0;
  char line[4096];
  while (std::fgets(line, sizeof line, f)) {
    unsigned long from = 0, to = 0;
    char perms[8] = {};
    int path = 0;
    // Starred fields and %n do not add to the result, so 3 means both addresses and the
    // permissions were read. %n records where the path starts.
    if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &from, &to, perms, &path) < 3 || path <= 0) continue;
    // Only private code that was never written: dropping a written page would lose the write.
    if (std::strcmp(perms, "r-xp") != 0) continue;
    const char* file = std::strrchr(line + path, '/');
    // Matches the last path component, so a directory with that name does not count.
    if (!file || !std::strstr(file + 1, fileNamePart)) continue;
    // Unwritten file pages can be dropped because the kernel reads them again from the file on the
    // next access.
    if (madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0) released += to - from;
  }
  std::fclose(f);
#else
  (void)fileNamePart;
#endif
  return released;
}

}  // namespace engine::memory
