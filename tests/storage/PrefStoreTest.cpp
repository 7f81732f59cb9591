/*
 * Exercises a key-value preference store kept in an SQLite file, from typed round trips to
 * damaged, locked, read-only and full files. Tests write through a store, flush or destroy it,
 * then check the result by reopening the folder, by reading the file over a separate SQLite
 * connection, or by searching captured log lines. A store has to be closed before its folder is
 * reopened for writing, since a second live one comes up in memory.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/storage/PrefStore.h"
#include "storage/TempDir.h"

using engine::LogCapture;
using engine::PrefStore;
using testutil::RawDb;
using testutil::TempDir;
namespace fs = std::filesystem;

namespace {

// Matches the prefix at position 0 and skips names containing "-wal", so a journal moved along
// with its database does not raise the count that the tests compare with one.
std::vector<fs::path> CorruptCopies(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0 &&
        e.path().filename().string().find("-wal") == std::string::npos)
      out.push_back(e.path());
  return out;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keys that differ in case must stay separate rows, and a key full of SQL syntax must come back as
// plain data. The inner block ends the first store, so the later reads come from the file.
TEST(PrefStoreTest, ValuesSurviveReopenWithTheirTypesAndExactKeys) {
  TempDir dir;
  const std::string nasty = "x'); DROP TABLE prefs; --";
  {
    auto s = PrefStore::Open(dir.path() / "nested" / "folder");  // created when missing
    ASSERT_TRUE(s->persistent());
    s->SetInt("CameraFov", 7);
    s->SetFloat("CameraFOV", 60.5f);
    s->SetString("PlayerProgress", "{\"coins\": 10}");
    s->SetString(nasty, nasty);
    s->SetFloat("nan", NAN);
    s->SetInt("min", INT_MIN);
    ASSERT_TRUE(s->Flush());
    EXPECT_EQ(s->unflushedCount(), 0u);
  }
  auto s = PrefStore::Open(dir.path() / "nested" / "folder");
  EXPECT_EQ(s->GetInt("CameraFov"), 7);
  EXPECT_EQ(s->GetFloat("CameraFOV"), 60.5f);
  EXPECT_FALSE(s->HasKey("camerafov"));
  EXPECT_EQ(s->GetString("PlayerProgress"), "{\"coins\": 10}");
  EXPECT_EQ(s->GetString(nasty), nasty);
  EXPECT_TRUE(std::isnan(s->GetFloat("nan", 1)));
  EXPECT_EQ(s->GetInt("min"), INT_MIN);
  // Another type answers the default.
  EXPECT_EQ(s->GetFloat("CameraFov", 60), 60);
  EXPECT_EQ(s->GetInt("CameraFOV", -1), -1);
  EXPECT_EQ(s->GetString("CameraFov", "d"), "d");
  EXPECT_EQ(s->GetInt("absent", 30), 30);
  // A key can change type; the table tells other tools which.
  s->SetString("CameraFov", "seven");
  ASSERT_TRUE(s->Flush());
  RawDb raw(dir.path() / "nested" / "folder" / "prefs.db");
  EXPECT_EQ(raw.Scalar("SELECT type || ':' || value FROM prefs WHERE key = 'CameraFov'"), "text:seven");
  EXPECT_EQ(raw.Scalar("SELECT type || ':' || typeof(value) FROM prefs WHERE key = 'CameraFOV'"), "float:real");
  // Six distinct keys were written; retyping CameraFov replaces its row instead of adding a
  // seventh.
  EXPECT_EQ(raw.Scalar("SELECT count(*) FROM prefs"), "6");
}

TEST(PrefStoreTest, ReadsNeverReachTheDatabase) {
  TempDir dir;
  auto s = PrefStore::Open(dir.path());
  s->SetInt("a", 1);
  s->SetString("b", "text");
  s->Flush();
  int statements = 0;
  sqlite3_trace_v2(
      s->connection(), SQLITE_TRACE_STMT,
      [](unsigned, void* n, void*, void*) {
        ++*static_cast<int*>(n);
        return 0;
      },
      &statements);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(s->GetInt("a"), 1);
    EXPECT_EQ(s->GetString("b"), "text");
    EXPECT_FALSE(s->HasKey("c"));
  }
  EXPECT_EQ(statements, 0);
  s->SetInt("a", 2);
  EXPECT_EQ(statements, 0);  // a write waits for the flush
  s->Flush();
  EXPECT_GT(statements, 0);  // the trace does see the flush
  // Detach before returning: statements is destroyed before s, so a statement run while the store
  // closes would count through a dangling pointer.
  sqlite3_trace_v2(s->connection(), 0, nullptr, nullptr);
}

TEST(PrefStoreTest, UnflushedWritesStayOutOfTheFileUntilTheFlush) {
  TempDir dir;
  auto s = PrefStore::Open(dir.path());
  s->SetInt("level", 1);
  ASSERT_TRUE(s->Flush());
  s->SetInt("level", 2);
  s->SetFloat("volume", 0.5f);
  // raw stays open across the flush. Scalar finalizes its statement, so no read transaction
  // lingers and the later queries see the new commit.
  RawDb raw(dir.db());
  EXPECT_EQ(raw.ValueOf("level"), "1");
  EXPECT_EQ(raw.ValueOf("volume"), "<none>");
  EXPECT_EQ(s->unflushedCount(), 2u);
  ASSERT_TRUE(s->Flush());
  EXPECT_EQ(raw.ValueOf("level"), "2");
  EXPECT_EQ(raw.ValueOf("volume"), "0.5");
}

TEST(PrefStoreTest, AFileThatIsNotADatabaseIsMovedAsideAndAFreshStoreStarts) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> spoil;
  };
  std::vector<Case> cases = {
      {"text file",
       [](const fs::path& db) {
         std::ofstream(db) << "coins=100\nlevel=4\n";
         std::ofstream(db.string() + "-wal") << "stale journal";
       }},
      {"damaged pages",
       [](const fs::path& db) {
         {
           auto s = PrefStore::Open(db.parent_path());
           // There is no Flush here: the test relies on the store's destruction to write these
           // 20,000 bytes of values.
           for (int i = 0; i < 200; ++i) s->SetString("k" + std::to_string(i), std::string(100, 'v'));
         }
         std::fstream f(db, std::ios::in | std::ios::out | std::ios::binary);
         // The junk covers bytes 4112 to 7111. The SQLite header at the start of the file stays
         // intact, so the damage shows up in later content.
         f.seekp(4096 + 16);
         std::string junk(3000, '\x5a');
         f.write(junk.data(), junk.size());
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.spoil(dir.db());
    std::string original = ReadAll(dir.db());
    LogCapture log;
    auto s = PrefStore::Open(dir.path());
    EXPECT_TRUE(log.Contains("is not a readable preference database", engine::LogLevel::Error));
    EXPECT_TRUE(log.Contains("moved to"));
    ASSERT_TRUE(s->persistent());
    // What still reads is kept, and only as it was written.
    for (int i = 0; i < 200; ++i)
      if (s->HasKey("k" + std::to_string(i))) {
        EXPECT_EQ(s->GetString("k" + std::to_string(i)), std::string(100, 'v'));
      }
    if (std::string(c.what) == "text file") {
      EXPECT_EQ(s->size(), 0u);
    }
    auto copies = CorruptCopies(dir.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadAll(copies[0]), original);  // kept byte for byte
    // How many rows survive isn't fixed, so the reopened store is compared with this count plus
    // one for level, which is not among the k keys.
    size_t salvaged = s->size();
    s->SetInt("level", 3);
    ASSERT_TRUE(s->Flush());
    s.reset();
    auto again = PrefStore::Open(dir.path());
    EXPECT_EQ(again->GetInt("level"), 3);
    EXPECT_EQ(again->size(), salvaged + 1);
  }
}

TEST(PrefStoreTest, AFolderThatCantBeCreatedGivesAnInMemoryStore) {
  TempDir dir;
  // A regular file stands where a parent folder is needed, so creating the path below it fails
  // even for root.
  std::ofstream(dir.path() / "file") << "x";
  LogCapture log;
  auto s = PrefStore::Open(dir.path() / "file" / "blastara");
  EXPECT_FALSE(s->persistent());
  EXPECT_TRUE(log.Contains("can't be created", engine::LogLevel::Error));
  EXPECT_TRUE(log.Contains("kept in memory"));
  s->SetInt("level", 2);
  EXPECT_TRUE(s->Flush());
  EXPECT_EQ(s->GetInt("level"), 2);
}

// Root writes anywhere, so the read-only folder is checked from an unprivileged child.
TEST(PrefStoreTest, AReadOnlyFolderGivesAnInMemoryStoreThatStillShowsTheSavedValues) {
  TempDir dir;
  {
    auto s = PrefStore::Open(dir.path());
    s->SetInt("level", 4);
    s->SetString("name", "Ana");
  }
  // The folder loses write permission too, because SQLite creates its journal files beside the
  // database.
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir.db(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // gtest failures recorded in a forked child stay in that process, so the child sends its
  // findings as text and the parent asserts on them.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    // The group goes first: once the user id is dropped, the process may no longer change its
    // group. Exit code 90 fails the parent's status check.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    std::string report;
    {
      LogCapture log;
      auto s = PrefStore::Open(dir.path());
      report += s->persistent() ? "persistent;" : "memory;";
      report += "level=" + std::to_string(s->GetInt("level")) + ";name=" + s->GetString("name") + ";";
      s->SetInt("level", 5);
      report += s->Flush() ? "flushed;" : "flush-failed;";
      report += "now=" + std::to_string(s->GetInt("level")) + ";";
      report += log.Contains("can't be opened for writing") ? "told;" : "silent;";
    }
    (void)!write(fds[1], report.data(), report.size());
    // _exit skips destructors, so the inherited TempDir does not delete the folder the parent
    // still checks. The store and the log were already destroyed by the inner block.
    _exit(0);
  }
  // While the parent holds its own write end, read would not see end of file and the loop below
  // would hang.
  close(fds[1]);
  std::string report;
  char buf[256];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(report, "memory;level=4;name=Ana;flushed;now=5;told;");
  EXPECT_TRUE(CorruptCopies(dir.path()).empty());  // a healthy file is never moved aside
  EXPECT_EQ(RawDb(dir.db()).ValueOf("level"), "4");
}

// With the first store alive, the second falls back to memory yet still loads the saved level. The
// first must be able to write afterwards.
TEST(PrefStoreTest, ASecondCopyOfTheGameLeavesTheFileAlone) {
  TempDir dir;
  auto first = PrefStore::Open(dir.path());
  first->SetInt("level", 6);
  first->Flush();
  LogCapture log;
  auto second = PrefStore::Open(dir.path());
  EXPECT_FALSE(second->persistent());
  EXPECT_TRUE(log.Contains("can't be opened for writing"));
  EXPECT_EQ(second->GetInt("level"), 6);
  EXPECT_TRUE(CorruptCopies(dir.path()).empty());
  first->SetInt("level", 7);
  EXPECT_TRUE(first->Flush());
}

TEST(PrefStoreTest, AFailedFlushKeepsTheValuesLogsOnceAndTheNextFlushWritesThem) {
  TempDir dir;
  auto s = PrefStore::Open(dir.path());
  s->SetInt("level", 1);
  ASSERT_TRUE(s->Flush());
  // The file may not grow: what a full disk looks like to SQLite.
  ASSERT_EQ(sqlite3_exec(s->connection(), "PRAGMA max_page_count = 3", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  s->SetInt("level", 2);
  // These strings need 100,000 bytes, well beyond three pages of SQLite's default 4096. The
  // letters cycle with i % 26: big7 holds 'h', and big49 holds 'x' because 49 % 26 is 23.
  for (int i = 0; i < 50; ++i) s->SetString("big" + std::to_string(i), std::string(2000, 'a' + i % 26));
  EXPECT_FALSE(s->Flush());
  EXPECT_FALSE(s->Flush());
  s->SetFloat("volume", 0.25f);
  EXPECT_FALSE(s->Flush());
  EXPECT_EQ(log.Count("failed"), 1u);
  EXPECT_EQ(s->GetInt("level"), 2);
  EXPECT_EQ(s->GetString("big7"), std::string(2000, 'h'));
  EXPECT_EQ(RawDb(dir.db()).ValueOf("level"), "1");  // the file still holds the last good flush

  // The limit belongs to the connection, so it is lifted on the store's own one. The next flush
  // must write the values that failed earlier and also volume, set between failures.
  ASSERT_EQ(sqlite3_exec(s->connection(), "PRAGMA max_page_count = 100000", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(s->Flush());
  EXPECT_TRUE(log.Contains("works again"));
  s.reset();
  auto again = PrefStore::Open(dir.path());
  EXPECT_EQ(again->GetInt("level"), 2);
  EXPECT_EQ(again->GetFloat("volume"), 0.25f);
  EXPECT_EQ(again->GetString("big49"), std::string(2000, 'x'));
}

TEST(PrefStoreTest, RowsOtherToolsWroteWrongReadAsDefaultsAndStayInTheFile) {
  TempDir dir;
  // The temporary store is destroyed at the end of this statement, so it no longer holds the file
  // when raw writes.
  PrefStore::Open(dir.path());  // creates the table
  {
    RawDb raw(dir.db(), false);
    // In a and d the value doesn't fit the declared type, b exceeds INT_MAX (2147483647), and the
    // last key is one byte over the limit. c holds a whole number in a float row and still counts,
    // so c and e give the size of 2.
    raw.Scalar("INSERT INTO prefs VALUES('a', 'int', 'twelve'), ('b', 'int', 9999999999), ('c', 'float', 2), "
               "('d', 'text', 5), ('e', 'int', 12), ('" + std::string(PrefStore::kMaxKeyBytes + 1, 'k') + "', 'int', 1)");
  }
  LogCapture log;
  auto s = PrefStore::Open(dir.path());
  EXPECT_TRUE(log.Contains("'a', 'b', 'd', 1 without a usable key", engine::LogLevel::Warning));
  EXPECT_EQ(s->size(), 2u);
  EXPECT_EQ(*s->Unreadable("a"), "twelve");  // what an owner may keep before writing the key
  EXPECT_EQ(*s->Unreadable("d"), "5");
  EXPECT_EQ(s->GetInt("a", -1), -1);
  EXPECT_EQ(s->GetInt("b", -1), -1);
  EXPECT_EQ(s->GetFloat("c"), 2.f);
  EXPECT_FALSE(s->HasKey("d"));
  EXPECT_EQ(s->GetInt("e"), 12);
  s.reset();
  EXPECT_EQ(RawDb(dir.db()).ValueOf("a"), "twelve");
}

}  // namespace
