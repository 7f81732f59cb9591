#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/ProcessMemory.h"

namespace {

// Resident kB of the code mappings of files whose name contains `part`, from smaps.
long CodeResidentKb(const char* part) {
  std::FILE* f = std::fopen("/proc/self/smaps", "r");
  if (!f) return -1;
  char line[4096];
  bool inCode = false;
  long kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long from, to;
    char perms[8] = {};
    if (std::sscanf(line, "%lx-%lx %7s", &from, &to, perms) == 3) {
      const char* file = std::strrchr(line, '/');
      inCode = std::strcmp(perms, "r-xp") == 0 && file && std::strstr(file, part);
      continue;
    }
    long v = 0;
    if (inCode && std::sscanf(line, "Rss: %ld kB", &v) == 1) kb += v;
  }
  std::fclose(f);
  return kb;
}

int g_written = 5;  // initialised data, in the same file as the code released below
int g_zeroed;       // and zero-initialised

TEST(ProcessMemoryTest, ReleasedLibraryCodeLeavesMemoryAndDataStays) {
  if (CodeResidentKb("libsqlite3") < 0) GTEST_SKIP() << "no /proc here";
  ASSERT_GT(sqlite3_libversion_number(), 0);  // some of its code is resident now
  ASSERT_GT(CodeResidentKb("libsqlite3"), 0);
  EXPECT_GT(engine::memory::ReleaseLibraryCode("libsqlite3"), 0u);
  EXPECT_EQ(CodeResidentKb("libsqlite3"), 0);
  EXPECT_GT(sqlite3_libversion_number(), 0) << "and runs again";

  // Our own file: the code goes, the variables written since it loaded keep their values.
  g_written = 42;
  g_zeroed = 7;
  EXPECT_GT(engine::memory::ReleaseLibraryCode("blastara_tests"), 0u);
  EXPECT_EQ(g_written, 42);
  EXPECT_EQ(g_zeroed, 7);

  EXPECT_EQ(engine::memory::ReleaseLibraryCode("no-such-library"), 0u);
  EXPECT_EQ(engine::memory::ReleaseLibraryCode(""), 0u);
}

}  // namespace
