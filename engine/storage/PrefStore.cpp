#include "engine/storage/PrefStore.h"

#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, "
    "type TEXT NOT NULL CHECK(type IN ('int','float','text')), value)";
// Two single-row statements rather than one upsert: with OR FAIL SQLite needs no statement
// journal, which makes a write about four times cheaper; a single row has nothing half-done.
constexpr const char* kUpdate = "UPDATE OR FAIL prefs SET type = ?2, value = ?3 WHERE key = ?1";
constexpr const char* kInsert = "INSERT OR FAIL INTO prefs(key, type, value) VALUES(?1, ?2, ?3)";

bool NotADatabase(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Timestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Moves the file and its journal companions to <file>.corrupt-<timestamp>; empty on failure.
// The companions go too: a stale -wal beside a fresh file would be replayed into it.
fs::path MoveAside(const fs::path& file, std::string& error) {
  std::string base = file.string() + ".corrupt-" + Timestamp();
  fs::path target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::path companion = file.string() + suffix;
    if (fs::exists(companion, ec)) fs::rename(companion, target.string() + suffix, ec);
  }
  return target;
}

std::string FileUri(const fs::path& p, const char* query) {
  std::string out = "file:";
  for (char c : fs::absolute(p).string()) {
    if (c == '%' || c == '?' || c == '#') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "?" + query;
}

float ToFloat(double d) {
  if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
  if (d > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (d < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

// Reads prefs rows into `out`. Rows whose value doesn't match their type are skipped (and left
// in the file) so that a value written by another tool can't turn into a wrong reading.
int ReadRows(sqlite3* db, std::unordered_map<std::string, PrefStore::Value>& out,
             std::vector<std::string>& skipped, std::string& error) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    return rc;
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT) continue;
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    std::string type = t ? t : "";
    int vt = sqlite3_column_type(st, 2);
    if (type == "int" && vt == SQLITE_INTEGER) {
      sqlite3_int64 v = sqlite3_column_int64(st, 2);
      if (v >= INT_MIN && v <= INT_MAX) {
        out[key] = static_cast<int>(v);
        continue;
      }
    } else if (type == "float" && (vt == SQLITE_FLOAT || vt == SQLITE_INTEGER)) {
      out[key] = ToFloat(sqlite3_column_double(st, 2));
      continue;
    } else if (type == "float" && vt == SQLITE_NULL) {
      // SQLite keeps a NaN as NULL.
      out[key] = std::numeric_limits<float>::quiet_NaN();
      continue;
    } else if (type == "text" && vt == SQLITE_TEXT) {
      out[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_bytes(st, 2));
      continue;
    }
    skipped.push_back(key);
  }
  if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void ReportSkipped(const fs::path& file, const std::vector<std::string>& skipped) {
  if (skipped.empty()) return;
  std::string keys;
  for (auto& k : skipped) keys += (keys.empty() ? "'" : ", '") + k + "'";
  Log::Warningf("[Prefs] {} in '{}' hold a value that doesn't match its type; they read as their defaults "
                "and stay in the file untouched until written: {}",
                skipped.size() == 1 ? "1 key" : std::to_string(skipped.size()) + " keys", file.string(), keys);
}

}  // namespace

std::unique_ptr<PrefStore> PrefStore::InMemory() {
  std::unique_ptr<PrefStore> s(new PrefStore);
  std::string error;
  if (s->OpenMemoryDb(error) != SQLITE_OK) {
    // Only an allocation failure gets here; the cache alone still serves the run.
    Log::Errorf("[Prefs] The in-memory store couldn't be set up ({}); values live in the cache only.", error);
  }
  return s;
}

std::unique_ptr<PrefStore> PrefStore::Open(const fs::path& dir) {
  fs::path file = dir / "prefs.db";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    Log::Errorf("[Prefs] The data folder '{}' can't be created ({}). Preferences are kept in memory for this "
                "run and won't be saved.",
                dir.string(), ec.message());
    return InMemory();
  }

  std::unique_ptr<PrefStore> s(new PrefStore);
  std::string error;
  int rc = s->OpenFile(file, error);
  if (rc == SQLITE_OK) return s;

  if (NotADatabase(rc)) {
    std::string moveError;
    fs::path aside = MoveAside(file, moveError);
    if (aside.empty()) {
      Log::Errorf("[Prefs] '{}' is not a readable preference database ({}) and couldn't be moved aside ({}). "
                  "It is left untouched; preferences are kept in memory for this run and won't be saved.",
                  file.string(), error, moveError);
      return InMemory();
    }
    Log::Errorf("[Prefs] '{}' is not a readable preference database ({}). It was moved to '{}' and a fresh "
                "store was started.",
                file.string(), error, aside.string());
    rc = s->OpenFile(file, error);
    if (rc == SQLITE_OK) return s;
  }

  Log::Errorf("[Prefs] '{}' can't be opened for writing ({}). Preferences are kept in memory for this run and "
              "won't be saved.",
              file.string(), error);
  auto mem = InMemory();
  // Whatever the file holds still shows this run: the folder may be read-only, the file is fine.
  if (fs::exists(file, ec)) {
    for (const char* query : {"mode=ro", "immutable=1"}) {
      sqlite3* ro = nullptr;
      int orc = sqlite3_open_v2(FileUri(file, query).c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
      std::unordered_map<std::string, Value> rows;
      std::vector<std::string> skipped;
      std::string readError;
      if (orc == SQLITE_OK) orc = ReadRows(ro, rows, skipped, readError);
      sqlite3_close(ro);
      if (orc == SQLITE_OK) {
        mem->cache_ = std::move(rows);
        ReportSkipped(file, skipped);
        Log::Infof("[Prefs] Read {} saved values from '{}' for this run.", mem->cache_.size(), file.string());
        break;
      }
    }
  }
  return mem;
}

int PrefStore::OpenFile(const fs::path& file, std::string& error) {
  file_ = file;
  persistent_ = true;
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code) {
    if (error.empty()) error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    Close();
    return code;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db_, 1);
  if (sqlite3_db_readonly(db_, "main") == 1) {
    error = "the file is read-only";
    return fail(SQLITE_READONLY);
  }
  // A second copy of the game holds the write lock for its whole run; don't wait long for it.
  sqlite3_busy_timeout(db_, 200);

  // Every page is read here, so a damaged file shows now rather than in the middle of a match.
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  rc = sqlite3_step(st);
  std::string verdict = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) return fail(rc);
  if (verdict != "ok") {
    error = "integrity check: " + verdict;
    return fail(SQLITE_CORRUPT);
  }

  rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  rc = sqlite3_step(st);
  std::string mode = rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
  sqlite3_finalize(st);
  if (rc != SQLITE_ROW) return fail(rc);
  if (mode != "wal") {
    error = "the journal can't be set up (mode '" + mode + "')";
    return fail(SQLITE_CANTOPEN);
  }
  if (!Exec("PRAGMA synchronous=NORMAL")) return fail(sqlite3_extended_errcode(db_));
  return Prepare(error) == SQLITE_OK ? SQLITE_OK : fail(sqlite3_extended_errcode(db_));
}

int PrefStore::OpenMemoryDb(std::string& error) {
  file_.clear();
  persistent_ = false;
  int rc = sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    error = sqlite3_errstr(rc);
    Close();
    return rc;
  }
  rc = Prepare(error);
  if (rc != SQLITE_OK) Close();
  return rc;
}

// Schema, cache and the open transaction; shared by the file and the in-memory store.
int PrefStore::Prepare(std::string& error) {
  if (!Exec(kSchema)) {
    error = sqlite3_errmsg(db_);
    return sqlite3_extended_errcode(db_);
  }
  std::vector<std::string> skipped;
  cache_.clear();
  int rc = ReadRows(db_, cache_, skipped, error);
  if (rc != SQLITE_OK) return rc;
  ReportSkipped(file_, skipped);
  rc = sqlite3_prepare_v3(db_, kUpdate, -1, SQLITE_PREPARE_PERSISTENT, &update_, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db_, kInsert, -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr);
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    return rc;
  }
  if (!Exec("BEGIN IMMEDIATE")) {
    error = sqlite3_errmsg(db_);
    return sqlite3_extended_errcode(db_);
  }
  txnOpen_ = true;
  return SQLITE_OK;
}

void PrefStore::Close() {
  sqlite3_finalize(update_);
  sqlite3_finalize(insert_);
  update_ = insert_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  txnOpen_ = false;
}

PrefStore::~PrefStore() {
  if (db_ && !dirty_.empty()) Flush();
  Close();
}

const PrefStore::Value* PrefStore::Find(const std::string& key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : &it->second;
}

int PrefStore::GetInt(const std::string& key, int defaultValue) const {
  auto* v = Find(key);
  auto* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : defaultValue;
}

float PrefStore::GetFloat(const std::string& key, float defaultValue) const {
  auto* v = Find(key);
  auto* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : defaultValue;
}

std::string PrefStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto* v = Find(key);
  auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : defaultValue;
}

bool PrefStore::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

void PrefStore::Write(const std::string& key, Value v) {
  auto it = cache_.find(key);
  if (it == cache_.end())
    cache_.emplace(key, std::move(v));
  else
    it->second = std::move(v);
  dirty_.insert(key);
}

bool PrefStore::Upsert(const std::string& key, const Value& v) {
  for (sqlite3_stmt* st : {update_, insert_}) {
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (auto* i = std::get_if<int>(&v)) {
      sqlite3_bind_text(st, 2, "int", 3, SQLITE_STATIC);
      sqlite3_bind_int(st, 3, *i);
    } else if (auto* f = std::get_if<float>(&v)) {
      sqlite3_bind_text(st, 2, "float", 5, SQLITE_STATIC);
      sqlite3_bind_double(st, 3, *f);
    } else {
      auto& s = std::get<std::string>(v);
      sqlite3_bind_text(st, 2, "text", 4, SQLITE_STATIC);
      sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) return false;
    if (st == update_ && sqlite3_changes(db_) > 0) return true;
  }
  return true;
}

bool PrefStore::Flush() {
  if (!db_) return false;
  if (dirty_.empty() && txnOpen_) return true;  // everything is on disk already
  auto fail = [&] {
    std::string what = sqlite3_errmsg(db_);
    // SQLite may have dropped the transaction already; either way the cache holds every value and
    // the next flush writes them all again.
    if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
    txnOpen_ = false;
    ReportFailure(what.c_str());
    return false;
  };
  if (!txnOpen_) {
    if (!Exec("BEGIN IMMEDIATE")) return fail();
    txnOpen_ = true;
  }
  for (auto& key : dirty_)
    if (!Upsert(key, cache_.at(key))) return fail();
  if (!Exec("COMMIT")) return fail();
  txnOpen_ = false;
  dirty_.clear();
  if (failing_) {
    failing_ = false;
    Log::Infof("[Prefs] Saving preferences to '{}' works again; nothing was lost.", file_.string());
  }
  // Should this fail, the next flush opens the transaction.
  txnOpen_ = Exec("BEGIN IMMEDIATE");
  return true;
}

void PrefStore::ReportFailure(const char* what) {
  if (failing_) return;
  failing_ = true;
  Log::Errorf("[Prefs] Saving preferences to '{}' failed: {}. The values are kept in memory and the next save "
              "tries again.",
              persistent_ ? file_.string() : std::string("memory"), what);
}

}  // namespace engine
