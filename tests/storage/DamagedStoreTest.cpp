// Damaged and foreign preference stores, each in a folder of its own: every one loads the nearest
// valid state, keeps a copy of what it could not read and says so once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "match/TuningPanel.h"
#include "preferences/PreferenceHandler.h"
#include "progression/PlayerInventoryManager.h"
#include "storage/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::PrefStore;
using testutil::RawDb;
using testutil::TempDir;

// Compared byte for byte with what the store holds after a start, so the field order and the
// missing spaces matter.
constexpr const char* kProfile =
    R"({"name":"Ana","coins":12345,"gems":7,"trophies":3,"selectedCharacter":{"characterIndex":0,"powerUpIndex":0},)"
    R"("characters":[{"characterIndex":0,"powerUpIndex":0}],"ability":0})";

// What follows a huge name (escapes, a quote among them, in the part that is dropped), and the profile
// it mends to.
constexpr const char* kLongProfileTail =
    R"(\u00e9\"\ud83d\ude00","coins":12345,"gems":7,"selectedCharacter":{"characterIndex":1,"powerUpIndex":1},)"
    R"("characters":[{"characterIndex":0,"powerUpIndex":0},{"characterIndex":1,"powerUpIndex":1}],"ability":0})";
// The name is cut to 20 letters, and trophies, which the long profile lacks, appears as 0. Both
// long-text cases must end in exactly this text.
constexpr const char* kLongProfileMended =
    R"({"name":"AAAAAAAAAAAAAAAAAAAA","coins":12345,"gems":7,"trophies":0,)"
    R"("selectedCharacter":{"characterIndex":1,"powerUpIndex":1},)"
    R"("characters":[{"characterIndex":0,"powerUpIndex":0},{"characterIndex":1,"powerUpIndex":1}],"ability":0})";

// Copies the error text and closes the handle before the final check, because a failed ASSERT
// returns at once and would leave the database open. That return leaves only this helper, so the
// calling case carries on.
void Sql(const fs::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* err = nullptr;
  int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err);
  std::string msg = err ? err : "";
  sqlite3_free(err);
  sqlite3_close(h);
  ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// A healthy store as the game leaves it.
void GameStore(const fs::path& dir) {
  auto s = PrefStore::Open(dir);
  s->SetInt("currentLevel", 5);
  s->SetString("PlayerProgress", kProfile);
  s->SetFloat("BotSpeed", 6.5f);
  ASSERT_TRUE(s->Flush());
}

// What a start made of a folder: values as text ("int:5", "float:4", "text:...", "unreadable"),
// the warnings and errors it logged, the files it left.
struct Outcome {
  bool persistent = false;
  std::map<std::string, std::string> values;
  std::vector<std::string> told;
  std::vector<std::string> files;
  // The JSON conversion lets an outcome made in a forked child travel back to the test through a
  // pipe.
  NLOHMANN_DEFINE_TYPE_INTRUSIVE(Outcome, persistent, values, told, files)

  std::string FileLike(const std::string& prefix) const {
    // A match at position 0 means the name starts with the prefix. SQLite's -wal and -shm side
    // files share that prefix and are passed over, since they can't be queried as a database.
    // Empty if nothing matches.
    for (auto& f : files)
      if (f.rfind(prefix, 0) == 0 && f.find("-wal") == std::string::npos && f.find("-shm") == std::string::npos)
        return f;
    return {};
  }
};

// The type is part of the text, so an int 5 ("int:5") can't pass for a float or a string. Texts
// over 4096 bytes are shown by size only, which keeps a failed comparison readable.
std::string Render(const PrefStore& s, const std::string& key) {
  if (auto* v = s.Find(key)) {
    if (auto* i = std::get_if<int>(v)) return "int:" + std::to_string(*i);
    if (auto* f = std::get_if<float>(v)) return fmt::format("float:{}", *f);
    auto& t = std::get<std::string>(*v);
    return t.size() > 4096 ? fmt::format("text of {} bytes", t.size()) : "text:" + t;
  }
  return s.Unreadable(key) ? "unreadable" : "absent";
}

// Opens the folder as the game does: the store, then the profile and the tuned values on it.
Outcome Start(const fs::path& dir, const std::vector<std::string>& keys) {
  Outcome o;
  // Capturing begins before the store is opened, so that warnings from opening it are counted too.
  engine::LogCapture log;
  {
    engine::ScopedPrefStore scoped(PrefStore::Open(dir));
    {
      // The runtime lives in its own scope: it is gone before the values are read, while the store
      // is still in place.
      engine::Runtime rt;
      rt.assets().Get<PlayerInventoryManager>("StartingProfile");
      GameSettingsSO().Load();
    }
    o.persistent = scoped.store().persistent();
    for (auto& k : keys) o.values[k] = Render(scoped.store(), k);
  }
  // Read after the store's scope has ended, so lines logged while it closes count as well.
  for (auto& l : log.lines())
    if (l.level >= engine::LogLevel::Warning) o.told.push_back(l.text);
  // With an error code, a path that is missing or lies below a plain file gives false instead of
  // throwing, and the list of files stays empty.
  std::error_code ec;
  if (fs::is_directory(dir, ec))
    for (auto& e : fs::directory_iterator(dir)) o.files.push_back(e.path().filename().string());
  return o;
}

// The same, as a user who can't write the folder (root writes anywhere).
Outcome StartUnprivileged(const fs::path& dir, const std::vector<std::string>& keys) {
  // A forked child gives up its rights, runs the start and writes the outcome as JSON to a pipe.
  // Rights are dropped in a child because the test process could not take them back for the cases
  // that follow.
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // The group must change first: once the user id is dropped, the process may no longer change
    // its group. Exit code 90 makes the status check in the parent fail.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    std::string out = nlohmann::json(Start(dir, keys)).dump();
    (void)!write(fds[1], out.data(), out.size());
    // Leaves without running exit handlers or the rest of the test run, which the child inherited
    // as a copy.
    _exit(0);
  }
  // The read below ends only when no write end is open, so keeping this one would make the parent
  // wait forever.
  close(fds[1]);
  std::string text;
  char buf[4096];
  // The pipe is emptied before waiting for the child. The other way round, an outcome larger than
  // the pipe's buffer would block the child in write while the parent waits for its exit.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Exceptions are off, so cut or empty output gives a value that is not an object, and the caller
  // gets a default outcome.
  auto j = nlohmann::json::parse(text, nullptr, false);
  return j.is_object() ? j.get<Outcome>() : Outcome{};
}

struct Case {
  const char* what;
  // Must leave a prefs.db in the folder, or replace the folder with a file; the loop asks for the
  // size of prefs.db otherwise.
  std::function<void(const fs::path& dir)> spoil;  // the folder's prefs.db, or the folder itself
  std::map<std::string, std::string> expect;        // what the start reads
  // An exact count, so a repeated warning fails the case just as a missing one does.
  size_t told;                                      // warning and error lines
  const char* toldFragment;
  // Where what couldn't be read is kept: a file prefix, with a query on it and its answer.
  const char* copyPrefix;
  // Null checks only that the copy exists, for copies that are not a readable database. A null
  // prefix instead demands that no copy was made.
  const char* copyQuery;
  const char* copyAnswer;
  bool persistent = true;
  bool unprivileged = false;
};

TEST(DamagedStoreTest, EachLoadsTheNearestValidStateKeepsACopyAndSaysSoOnce) {
  // 50 × 1,048,576 = 52,428,800 letters.
  const std::string bigName(50u << 20, 'A');
  std::vector<Case> cases = {
      {"truncated",
       [](const fs::path& dir) {
         {
           // The inner scope ends the store before the file is halved. 400 texts of 200 bytes make
           // at least 80,000 bytes, so the cut takes away real content.
           auto s = PrefStore::Open(dir);
           for (int i = 0; i < 400; ++i) s->SetString("k" + std::to_string(i), std::string(200, 'a' + i % 26));
         }
         fs::resize_file(dir / "prefs.db", fs::file_size(dir / "prefs.db") / 2);
       },
       // SQLite reads nothing of a file shorter than its header says; the copy keeps it all.
       {{"k0", "absent"}},
       1, "nothing could be read", "prefs.db.corrupt-", nullptr, nullptr},
      {"random bytes",
       [](const fs::path& dir) {
         // A fixed seed gives the same 8192 bytes on each run.
         std::mt19937 rng(7);
         std::string junk(8192, '\0');
         for (auto& c : junk) c = char(rng());
         std::ofstream(dir / "prefs.db", std::ios::binary) << junk;
       },
       {{"currentLevel", "absent"}, {"BotSpeed", "absent"}},
       1, "nothing could be read", "prefs.db.corrupt-", nullptr, nullptr},
      {"another schema",
       [](const fs::path& dir) {
         // There is no type column here, so the types must come from the values themselves: 5 is
         // an int, 6.5 a float. The blob fits neither, yet the copy must still hold all 4 rows.
         Sql(dir / "prefs.db",
             "CREATE TABLE prefs(k, v); INSERT INTO prefs VALUES('currentLevel', 5), ('BotSpeed', 6.5), "
             "('PlayerProgress', '" + std::string(kProfile) + "'), ('odd', x'00ff')");
       },
       {{"currentLevel", "int:5"}, {"BotSpeed", "float:6.5"}, {"PlayerProgress", std::string("text:") + kProfile},
        {"odd", "unreadable"}},
       1, "another shape (columns k, v)", "prefs.db.corrupt-", "SELECT count(*) FROM prefs", "4"},
      {"a view",
       [](const fs::path& dir) {
         Sql(dir / "prefs.db",
             "CREATE TABLE data(key, type, value); INSERT INTO data VALUES('currentLevel', 'int', 5), "
             "('BotSpeed', 'float', 6.5); CREATE VIEW prefs AS SELECT * FROM data");
       },
       {{"currentLevel", "int:5"}, {"BotSpeed", "float:6.5"}},
       1, "a view named prefs", "prefs.db.corrupt-", "SELECT count(*) FROM data", "2"},
      {"a foreign type tag",
       [](const fs::path& dir) {
         GameStore(dir);
         Sql(dir / "prefs.db", "PRAGMA ignore_check_constraints = 1; INSERT INTO prefs VALUES('music', 'bool', 1)");
       },
       {{"currentLevel", "int:5"}, {"BotSpeed", "float:6.5"}, {"PlayerProgress", std::string("text:") + kProfile},
        {"music", "unreadable"}},
       1, "'music'", "prefs.db.corrupt-", "SELECT type FROM prefs WHERE key = 'music'", "bool"},
      {"a BLOB profile",
       [](const fs::path& dir) {
         GameStore(dir);
         // The cast keeps the bytes and changes only the storage class.
         Sql(dir / "prefs.db",
             "UPDATE prefs SET value = CAST('" + std::string(kProfile) + "' AS BLOB) WHERE key = 'PlayerProgress'");
       },
       // Its bytes still read as a profile; a text copy is kept under the backup key.
       {{"currentLevel", "int:5"}, {"PlayerProgress", std::string("text:") + kProfile},
        {"PlayerProgressBackup", std::string("text:") + kProfile}},
       2, "not stored as a text", nullptr, nullptr, nullptr},
      {"NaN and numbers out of range",
       [](const fs::path& dir) {
         GameStore(dir);
         Sql(dir / "prefs.db",
             "UPDATE prefs SET value = NULL WHERE key = 'BotSpeed'; "
             "INSERT INTO prefs VALUES('PlayerSpeed', 'float', -1e30), ('EnemySpeed', 'int', -7)");
       },
       // Read as their defaults, but kept as stored: only a new value replaces them.
       {{"currentLevel", "int:5"}, {"BotSpeed", "float:nan"}, {"PlayerSpeed", "float:-1e+30"}, {"EnemySpeed", "int:-7"}},
       3, "holds -7", nullptr, nullptr, nullptr},
      {"a 50 MB text",
       [&](const fs::path& dir) {
         GameStore(dir);
         auto s = PrefStore::Open(dir);
         s->SetString("PlayerProgress", R"({"name":")" + bigName + kLongProfileTail);
       },
       // The store cuts the text; the profile is read whole from the copy with only its name cut.
       {{"currentLevel", "int:5"},
        {"PlayerProgress", "text:" + std::string(kLongProfileMended)},
        {"PlayerProgressBackup", "absent"}},
       2, "the name was longer than 20 characters", "prefs.db.copy-",
       "SELECT length(value) FROM prefs WHERE key = 'PlayerProgress'", nullptr},
      {"a long text with escapes where the texts are cut",
       [&](const fs::path& dir) {
         GameStore(dir);
         auto s = PrefStore::Open(dir);
         // The emoji is a pair of escapes, and a cut between the halves would leave an invalid
         // character. It follows 4094 letters of the name; the note then adds 2 MiB and ends in
         // escapes of its own.
         s->SetString("PlayerProgress", R"({"name":")" + std::string(4094, 'A') + R"(\ud83d\ude00","note":")" +
                                            std::string(2u << 20, 'x') + kLongProfileTail);
       },
       {{"currentLevel", "int:5"},
        {"PlayerProgress", "text:" + std::string(kLongProfileMended)},
        {"PlayerProgressBackup", "absent"}},
       2, "the text under \"note\" held", "prefs.db.copy-", nullptr, nullptr},
      {"a read-only folder",
       [](const fs::path& dir) {
         GameStore(dir);
         // Other users need to read and enter the parent, or the child could not reach the folder
         // after changing its user.
         fs::permissions(dir.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                fs::perms::others_read | fs::perms::others_exec);
         fs::permissions(dir / "prefs.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         // Without write permission on the folder, no journal or copy can be created in it either.
         fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
       },
       {{"currentLevel", "int:5"}, {"BotSpeed", "float:6.5"}, {"PlayerProgress", std::string("text:") + kProfile}},
       1, "can't be opened for writing", nullptr, nullptr, nullptr, false, true},
      {"a folder that is a file",
       [](const fs::path& dir) {
         fs::remove_all(dir);
         std::ofstream(dir) << "not a folder";
       },
       {{"currentLevel", "absent"}},
       1, "can't be created", nullptr, nullptr, nullptr, false},
  };
  // The 50 MB profile's whole length, kept in the copy.
  std::string wholeLength = std::to_string(bigName.size() + std::string(R"({"name":")").size() +
                                           std::string(kLongProfileTail).size());
  // Picks the 50 MB case by its position, so a case inserted above it shifts this index. The
  // length is 9 bytes of opening JSON, the letters and the tail; all are ASCII, so SQLite's count
  // of characters equals the bytes. The string must outlive the loop, as the case keeps only a
  // pointer.
  cases[7].copyAnswer = wholeLength.c_str();
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir tmp;
    fs::path dir = tmp.path() / "data";
    fs::create_directories(dir);
    c.spoil(dir);
    std::vector<std::string> keys;
    for (auto& [k, v] : c.expect) keys.push_back(k);
    bool isFile = fs::is_regular_file(dir);
    std::string before = isFile ? "" : std::to_string(fs::file_size(dir / "prefs.db"));
    // When the folder is itself a file, the start gets a path below it, which can't be created.
    Outcome o = c.unprivileged ? StartUnprivileged(dir, keys) : Start(isFile ? dir / "blastara" : dir, keys);
    EXPECT_EQ(o.persistent, c.persistent);
    for (auto& [k, v] : c.expect) EXPECT_EQ(o.values[k], v) << k;
    std::string said;
    for (auto& t : o.told) said += t.substr(0, 600) + "\n";
    EXPECT_EQ(o.told.size(), c.told) << said;
    bool found = false;
    for (auto& t : o.told) found = found || t.find(c.toldFragment) != std::string::npos;
    EXPECT_TRUE(found) << c.toldFragment;
    if (c.copyPrefix) {
      std::string copy = o.FileLike(c.copyPrefix);
      // Stops the whole test, later cases included, because an empty name would make the query
      // below open the folder.
      ASSERT_FALSE(copy.empty()) << c.copyPrefix;
      if (c.copyQuery) {
        EXPECT_EQ(RawDb(dir / copy).Scalar(c.copyQuery), c.copyAnswer);
      }
    } else if (!isFile) {
      EXPECT_TRUE(o.FileLike("prefs.db.corrupt-").empty() && o.FileLike("prefs.db.copy-").empty());
    }
    if (!isFile && c.persistent) {
      // Leaves room for two texts of the largest size plus 64 KiB.
      EXPECT_LT(fs::file_size(dir / "prefs.db"), 2 * PrefStore::kMaxTextBytes + 65536);  // nothing huge stays
    }
    if (c.unprivileged) {
      EXPECT_EQ(std::to_string(fs::file_size(dir / "prefs.db")), before);  // left as it was
    }
  }
}

}  // namespace
