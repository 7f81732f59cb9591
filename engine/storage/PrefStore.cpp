#include "engine/storage/PrefStore.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#if defined(__EMSCRIPTEN__)
#include "engine/storage/WebFs.h"
#endif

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

fs::path FreeName(const fs::path& file, const char* tag) {
  std::string base = file.string() + tag + Timestamp();
  fs::path target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  return target;
}

// Moves the file and its journal companions to <file>.corrupt-<timestamp>; empty on failure.
// The companions go too: a stale -wal beside a fresh file would be replayed into it.
fs::path MoveAside(const fs::path& file, std::string& error) {
  fs::path target = FreeName(file, ".corrupt-");
  std::error_code ec;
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

// Copies the file with its write-ahead log (together they are the whole database) to
// <file>.copy-<timestamp>; empty on failure.
fs::path CopyAside(const fs::path& file, std::string& error) {
  fs::path target = FreeName(file, ".copy-");
  std::error_code ec;
  fs::copy_file(file, target, ec);
  fs::path wal = file.string() + "-wal";
  if (!ec && fs::exists(wal) && fs::file_size(wal, ec) > 0) fs::copy_file(wal, target.string() + "-wal", ec);
  if (ec) {
    error = ec.message();
    fs::remove(target, ec);
    return {};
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

// Cuts `s` to at most `limit` bytes without splitting a UTF-8 sequence.
void CutText(std::string& s, size_t limit) {
  if (s.size() <= limit) return;
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
}

std::string Quoted(const std::string& identifier) {
  std::string out = "\"";
  for (char c : identifier) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

bool SameName(const std::string& a, const char* b) { return sqlite3_stricmp(a.c_str(), b) == 0; }

std::vector<std::string> Columns(sqlite3* db) {
  std::vector<std::string> out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &st, nullptr) != SQLITE_OK) return out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    auto* name = sqlite3_column_text(st, 1);
    out.push_back(name ? reinterpret_cast<const char*>(name) : "");
  }
  sqlite3_finalize(st);
  return out;
}

// Empty when `prefs` is this store's table or doesn't exist yet; otherwise what it is instead.
std::string ForeignShape(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  std::string kind;
  if (sqlite3_prepare_v2(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE", -1, &st, nullptr) ==
      SQLITE_OK) {
    if (sqlite3_step(st) == SQLITE_ROW) {
      auto* t = sqlite3_column_text(st, 0);
      kind = t ? reinterpret_cast<const char*>(t) : "?";
    }
    sqlite3_finalize(st);
  }
  if (kind.empty()) return {};
  if (kind != "table") return "a " + kind + " named prefs where the store's table belongs";
  std::vector<std::string> cols = Columns(db);
  bool ours = cols.size() == 3 && SameName(cols[0], "key") && SameName(cols[1], "type") && SameName(cols[2], "value");
  if (ours) {
    // The key must be the primary key of a table with row ids (reads go by row id).
    ours = sqlite3_prepare_v2(db, "SELECT rowid FROM prefs WHERE key = ''", -1, &st, nullptr) == SQLITE_OK;
    sqlite3_finalize(st);
    int pk = 0;
    ours = ours && sqlite3_table_column_metadata(db, "main", "prefs", "key", nullptr, nullptr, nullptr, &pk, nullptr) ==
                       SQLITE_OK && pk;
  }
  if (ours) return {};
  std::string list;
  for (auto& c : cols) list += (list.empty() ? "" : ", ") + c;
  return "a prefs table of another shape (columns " + list + ")";
}

}  // namespace

// What reading a prefs table found.
struct PrefRows {
  using Value = PrefStore::Value;
  static constexpr size_t kMaxTextBytes = PrefStore::kMaxTextBytes;
  std::unordered_map<std::string, Value> values;
  // Content of rows with a key that couldn't be read as a value.
  std::unordered_map<std::string, std::string> unreadable;
  size_t keyless = 0;  // rows without a usable key: no text key, or one longer than kMaxKeyBytes
  std::vector<std::pair<std::string, size_t>> cut;  // texts longer than kMaxTextBytes, with their size
  std::string stoppedAt;  // reading ended early at this error

  size_t lost() const { return unreadable.size() + keyless; }

  // One row, as the table hands it over. `tag` is null for a table without a type column.
  struct Raw {
    bool hasKey = false;
    std::string key;
    bool keyTooLong = false;
    const char* tag = nullptr;
    int storage = SQLITE_NULL;
    sqlite3_int64 i = 0;
    double d = 0;
    std::string bytes;  // text or BLOB content, at most kMaxTextBytes + 1
    size_t size = 0;    // its whole length
  };

  void Take(Raw& r) {
    if (!r.hasKey || r.keyTooLong) {
      ++keyless;
      return;
    }
    bool text = r.storage == SQLITE_TEXT, blob = r.storage == SQLITE_BLOB;
    std::string type = r.tag ? r.tag : "";
    bool untyped = r.tag == nullptr;
    if ((type == "int" || untyped) && r.storage == SQLITE_INTEGER && r.i >= INT_MIN && r.i <= INT_MAX) {
      values[r.key] = static_cast<int>(r.i);
    } else if ((type == "float" && r.storage == SQLITE_INTEGER) ||
               ((type == "float" || untyped) && r.storage == SQLITE_FLOAT)) {
      values[r.key] = ToFloat(r.storage == SQLITE_INTEGER ? double(r.i) : r.d);
    } else if (type == "float" && r.storage == SQLITE_NULL) {
      // SQLite keeps a NaN as NULL.
      values[r.key] = std::numeric_limits<float>::quiet_NaN();
    } else if ((type == "text" || untyped) && text) {
      if (r.size > kMaxTextBytes) cut.emplace_back(r.key, r.size);
      CutText(r.bytes, kMaxTextBytes);
      values[r.key] = std::move(r.bytes);
    } else {
      std::string content;
      if (text || blob) content = std::move(r.bytes);
      else if (r.storage == SQLITE_INTEGER) content = std::to_string(r.i);
      else if (r.storage == SQLITE_FLOAT) content = fmt::format("{}", r.d);
      CutText(content, kMaxTextBytes);
      values.erase(r.key);
      unreadable[r.key] = std::move(content);
    }
  }

  std::string Keys() const {
    std::vector<std::string> keys;
    for (auto& [k, v] : unreadable) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    std::string out;
    for (size_t i = 0; i < keys.size() && i < 20; ++i) out += (out.empty() ? "'" : ", '") + keys[i] + "'";
    if (keys.size() > 20) out += fmt::format(" and {} more", keys.size() - 20);
    if (keyless) out += (out.empty() ? "" : ", ") + std::to_string(keyless) + " without a usable key";
    return out;
  }
};

namespace {

using Rows = PrefRows;

// Up to `limit` + 1 bytes of a text or BLOB cell of one column, read in place so a huge value is
// never loaded. The handle moves from row to row; opening one per row costs far more.
class CellReader {
 public:
  CellReader(sqlite3* db, const char* column) : db_(db), column_(column) {}
  ~CellReader() { sqlite3_blob_close(blob_); }
  CellReader(const CellReader&) = delete;
  CellReader& operator=(const CellReader&) = delete;

  bool Read(sqlite3_int64 rowid, size_t limit, std::string& out, size_t& size) {
    int rc = blob_ ? sqlite3_blob_reopen(blob_, rowid)
                   : sqlite3_blob_open(db_, "main", "prefs", column_, rowid, 0, &blob_);
    if (rc != SQLITE_OK) {
      // A failed handle can't be moved again.
      sqlite3_blob_close(blob_);
      blob_ = nullptr;
      return false;
    }
    size = size_t(sqlite3_blob_bytes(blob_));
    out.resize(std::min(size, limit + 1));
    return out.empty() || sqlite3_blob_read(blob_, out.data(), int(out.size()), 0) == SQLITE_OK;
  }

 private:
  sqlite3* db_;
  const char* column_;
  sqlite3_blob* blob_ = nullptr;
};

// Numbers read the same from either query (texts and blobs each query reads its own way);
// false for anything that is not a number.
bool ReadNumber(sqlite3_stmt* st, int column, const std::string& valueType, Rows::Raw& r) {
  if (valueType == "integer") {
    r.storage = SQLITE_INTEGER;
    r.i = sqlite3_column_int64(st, column);
    return true;
  }
  if (valueType == "real") {
    r.storage = SQLITE_FLOAT;
    r.d = sqlite3_column_double(st, column);
    return true;
  }
  return false;
}

int Finish(sqlite3* db, sqlite3_stmt* st, int rc, Rows& out, std::string& error) {
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db);
    out.stoppedAt = error;
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reads this store's own table.
int ReadOwnTable(sqlite3* db, Rows& out, std::string& error) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db,
                              "SELECT rowid, typeof(key), CASE WHEN type IN ('int', 'float', 'text') THEN type END, "
                              "typeof(value), CASE WHEN typeof(value) IN ('integer', 'real') THEN value END FROM prefs",
                              -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    return rc;
  }
  std::string tag;
  CellReader keys(db, "key"), values(db, "value");
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Rows::Raw r;
    sqlite3_int64 rowid = sqlite3_column_int64(st, 0);
    std::string keyType = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    size_t keySize = 0;
    r.hasKey = keyType == "text" && keys.Read(rowid, PrefStore::kMaxKeyBytes, r.key, keySize);
    r.keyTooLong = keySize > PrefStore::kMaxKeyBytes;
    auto* t = sqlite3_column_text(st, 2);
    tag = t ? reinterpret_cast<const char*>(t) : "?";
    r.tag = tag.c_str();
    std::string valueType = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    if (!ReadNumber(st, 4, valueType, r) && (valueType == "text" || valueType == "blob")) {
      r.storage = valueType == "text" ? SQLITE_TEXT : SQLITE_BLOB;
      if (!values.Read(rowid, PrefStore::kMaxTextBytes, r.bytes, r.size)) {
        r.storage = SQLITE_NULL;
        r.tag = "?";
      }
    }
    out.Take(r);
  }
  return Finish(db, st, rc, out, error);
}

// Reads whatever `prefs` is (a view, a table of another shape, a damaged copy): the column named
// key (else the first) and value (else the last), with the type column when there is one.
int ReadAnyTable(sqlite3* db, Rows& out, std::string& error) {
  std::vector<std::string> cols = Columns(db);
  if (cols.empty()) {
    error = "no prefs table";
    return SQLITE_ERROR;
  }
  auto find = [&](const char* name) -> const std::string* {
    for (auto& c : cols)
      if (SameName(c, name)) return &c;
    return nullptr;
  };
  const std::string* key = find("key");
  if (!key) key = &cols.front();
  const std::string* value = find("value");
  if (!value && cols.size() > 1 && &cols.back() != key) value = &cols.back();
  if (!value) {
    error = "prefs has no value column";
    return SQLITE_ERROR;
  }
  const std::string* type = find("type");
  if (type == key || type == value) type = nullptr;
  std::string k = Quoted(*key), v = Quoted(*value);
  std::string sql = "SELECT typeof(" + k + "), substr(CAST(" + k + " AS BLOB), 1, " +
                    std::to_string(PrefStore::kMaxKeyBytes + 1) + "), " +
                    (type ? "CASE WHEN " + Quoted(*type) + " IN ('int', 'float', 'text') THEN " + Quoted(*type) +
                                " ELSE '?' END"
                          : std::string("NULL")) +
                    ", typeof(" + v + "), CASE WHEN typeof(" + v + ") IN ('integer', 'real') THEN " + v +
                    " END, CASE WHEN typeof(" + v + ") IN ('text', 'blob') THEN substr(CAST(" + v + " AS BLOB), 1, " +
                    std::to_string(PrefStore::kMaxTextBytes + 1) + ") END, CASE WHEN typeof(" + v +
                    ") IN ('text', 'blob') THEN length(CAST(" + v + " AS BLOB)) END FROM prefs";
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    return rc;
  }
  std::string tag;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Rows::Raw r;
    std::string keyType = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    r.hasKey = keyType == "text";
    if (r.hasKey) {
      auto* k = static_cast<const char*>(sqlite3_column_blob(st, 1));
      r.key.assign(k ? k : "", size_t(sqlite3_column_bytes(st, 1)));
      r.keyTooLong = r.key.size() > PrefStore::kMaxKeyBytes;
    }
    if (type) {
      auto* t = sqlite3_column_text(st, 2);
      tag = t ? reinterpret_cast<const char*>(t) : "?";
      r.tag = tag.c_str();
    }
    std::string valueType = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
    if (!ReadNumber(st, 4, valueType, r) && (valueType == "text" || valueType == "blob")) {
      r.storage = valueType == "text" ? SQLITE_TEXT : SQLITE_BLOB;
      auto* b = static_cast<const char*>(sqlite3_column_blob(st, 5));
      r.bytes.assign(b ? b : "", size_t(sqlite3_column_bytes(st, 5)));
      r.size = size_t(sqlite3_column_int64(st, 6));
    }
    out.Take(r);
  }
  return Finish(db, st, rc, out, error);
}

int ReadRows(sqlite3* db, Rows& out, std::string& error) {
  return ForeignShape(db).empty() ? ReadOwnTable(db, out, error) : ReadAnyTable(db, out, error);
}

// A read-only look at a file in WAL mode leaves a fresh -wal and -shm beside it; they go again.
class TidyLook {
 public:
  explicit TidyLook(const fs::path& file) {
    std::error_code ec;
    for (const char* suffix : {"-wal", "-shm"})
      if (fs::path p = file.string() + suffix; !fs::exists(p, ec)) made_.push_back(p);
  }
  ~TidyLook() {
    std::error_code ec;
    for (auto& p : made_) fs::remove(p, ec);
  }
  TidyLook(const TidyLook&) = delete;
  TidyLook& operator=(const TidyLook&) = delete;

 private:
  std::vector<fs::path> made_;
};

// Reads what can be read of `file` without changing it (read-only, then as an immutable file for a
// folder where not even the journal's index can be made). False when nothing could be read.
bool ReadFileAsIs(const fs::path& file, Rows& out) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return false;
  TidyLook tidy(file);
  for (const char* query : {"mode=ro", "immutable=1"}) {
    sqlite3* ro = nullptr;
    int rc = sqlite3_open_v2(FileUri(file, query).c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Rows rows;
    std::string error;
    if (rc == SQLITE_OK) rc = ReadRows(ro, rows, error);
    sqlite3_close(ro);
    // Damage part-way still leaves the rows before it.
    if (rc == SQLITE_OK || !rows.values.empty() || rows.lost() > 0) {
      out = std::move(rows);
      return true;
    }
  }
  return false;
}

// Streams the value of `key` in `file`'s own table to `sink`; the handle reads it a piece at a time.
bool StreamText(const fs::path& file, const std::string& key, const std::function<bool(std::string_view)>& sink) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return false;
  TidyLook tidy(file);
  for (const char* query : {"mode=ro", "immutable=1"}) {
    sqlite3* ro = nullptr;
    bool opened =
        sqlite3_open_v2(FileUri(file, query).c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
    sqlite3_int64 rowid = 0;
    bool found = false;
    if (opened && ForeignShape(ro).empty()) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(ro, "SELECT rowid FROM prefs WHERE key = ?1 AND typeof(value) = 'text'", -1, &st,
                             nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) {
          rowid = sqlite3_column_int64(st, 0);
          found = true;
        }
      }
      sqlite3_finalize(st);
    }
    sqlite3_blob* blob = nullptr;
    if (found && sqlite3_blob_open(ro, "main", "prefs", "value", rowid, 0, &blob) == SQLITE_OK) {
      int size = sqlite3_blob_bytes(blob);
      std::string piece;
      bool ok = true;
      for (int at = 0; ok && at < size; at += int(piece.size())) {
        piece.resize(size_t(std::min(size - at, 1 << 16)));
        ok = sqlite3_blob_read(blob, piece.data(), int(piece.size()), at) == SQLITE_OK && sink(piece);
      }
      sqlite3_blob_close(blob);
      sqlite3_close(ro);
      return ok;
    }
    sqlite3_close(ro);
  }
  return false;
}

void ReportSkipped(const fs::path& file, const Rows& rows) {
  if (rows.lost() == 0) return;
  Log::Warningf("[Prefs] {} in '{}' hold a value that doesn't match its type; they read as their defaults "
                "and stay in the file untouched until written: {}",
                rows.lost() == 1 ? "1 key" : std::to_string(rows.lost()) + " keys", file.string(), rows.Keys());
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
  if (rc == SQLITE_OK) {
    if (!s->keptCopy_.empty()) s->Compact();
    return s;
  }

  if (NotADatabase(rc)) {
    std::string moveError;
    fs::path aside = MoveAside(file, moveError);
    if (aside.empty()) {
      Log::Errorf("[Prefs] '{}' is not a readable preference database ({}) and couldn't be moved aside ({}). "
                  "It is left untouched; preferences are kept in memory for this run and won't be saved.",
                  file.string(), error, moveError);
      auto mem = InMemory();
      Rows rows;
      if (ReadFileAsIs(file, rows)) mem->Adopt(rows, file);
      return mem;
    }
    Rows rows;
    ReadFileAsIs(aside, rows);
    std::string freshError;
    rc = s->OpenFile(file, freshError);
    std::string found = rows.values.empty() ? std::string("nothing could be read from it")
                                            : fmt::format("{} values were read from it", rows.values.size());
    if (!rows.stoppedAt.empty() && !rows.values.empty()) found += " before its damage stopped the reading";
    if (rows.lost() > 0) found += fmt::format("; these stay only in that copy: {}", rows.Keys());
    if (!rows.cut.empty()) found += fmt::format("; {} longer texts were cut", rows.cut.size());
    if (rc == SQLITE_OK) {
      s->Adopt(rows, aside);
      s->keptCopy_ = aside;
      s->Flush();
      Log::Errorf("[Prefs] '{}' is not a readable preference database ({}). It was moved to '{}' and a fresh "
                  "store was started; {}.",
                  file.string(), error, aside.string(), found);
      return s;
    }
    Log::Errorf("[Prefs] '{}' is not a readable preference database ({}). It was moved to '{}' ({}), but a fresh "
                "store can't be started there ({}). Preferences are kept in memory for this run and won't be saved.",
                file.string(), error, aside.string(), found, freshError);
    auto mem = InMemory();
    mem->Adopt(rows, aside);
    mem->keptCopy_ = aside;
    return mem;
  }

  Log::Errorf("[Prefs] '{}' can't be opened for writing ({}). Preferences are kept in memory for this run and "
              "won't be saved.",
              file.string(), error);
  auto mem = InMemory();
  // Whatever the file holds still shows this run: the folder may be read-only, the file is fine.
  Rows rows;
  if (ReadFileAsIs(file, rows)) {
    mem->Adopt(rows, file);
    ReportSkipped(file, rows);
    Log::Infof("[Prefs] Read {} saved values from '{}' for this run.", mem->cache_.size(), file.string());
  }
  return mem;
}

// Values read from elsewhere become this store's, to be written by the next flush.
void PrefStore::Adopt(PrefRows& rows, const fs::path& whole) {
  for (auto& [k, v] : rows.values) {
    dirty_.insert(k);
    cache_[k] = std::move(v);
  }
  for (auto& [k, size] : rows.cut) cut_.insert(k);
  if (!rows.cut.empty()) wholeTexts_ = whole;
  for (auto& [k, v] : rows.unreadable)
    if (!cache_.count(k)) unreadable_[k] = std::move(v);
}

// A text that was cut is written back cut, so the file stops growing a copy at every start; the
// copy made first keeps it whole.
void PrefStore::KeepCutTexts(const PrefRows& rows) {
  if (rows.cut.empty()) return;
  for (auto& [k, size] : rows.cut) cut_.insert(k);
  // The file itself keeps them whole until the copy below is made.
  wholeTexts_ = file_;
  if (!persistent_) return;
  std::string list;
  for (auto& [k, size] : rows.cut) list += fmt::format("{}'{}' ({} bytes)", list.empty() ? "" : ", ", k, size);
  std::string error;
  fs::path copy = CopyAside(file_, error);
  if (copy.empty()) {
    Log::Errorf("[Prefs] {} in '{}' longer than a stored text may be ({} bytes) and read cut for this run; the "
                "file couldn't be copied ({}), so it keeps them whole: {}",
                rows.cut.size() == 1 ? "A text is" : std::to_string(rows.cut.size()) + " texts are", file_.string(),
                kMaxTextBytes, error, list);
    return;
  }
  keptCopy_ = copy;
  wholeTexts_ = copy;
  for (auto& [k, size] : rows.cut) dirty_.insert(k);
  Log::Errorf("[Prefs] {} in '{}' longer than a stored text may be ({} bytes) and cut: {}. The whole file was "
              "copied to '{}' first.",
              rows.cut.size() == 1 ? "A text was" : std::to_string(rows.cut.size()) + " texts were", file_.string(),
              kMaxTextBytes, list, copy.string());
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
  // Writing into anything but the store's own table would fail at every save, forever.
  if (std::string shape = ForeignShape(db_); !shape.empty()) {
    error = "it holds " + shape;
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
  Rows rows;
  int rc = ReadOwnTable(db_, rows, error);
  if (rc != SQLITE_OK) return rc;
  ReportSkipped(file_, rows);
  KeepCutTexts(rows);
  cache_ = std::move(rows.values);
  unreadable_ = std::move(rows.unreadable);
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

const std::string* PrefStore::Unreadable(const std::string& key) const {
  auto it = unreadable_.find(key);
  return it == unreadable_.end() ? nullptr : &it->second;
}

bool PrefStore::ReadWholeText(const std::string& key, const std::function<bool(std::string_view)>& sink) const {
  return IsCut(key) && !wholeTexts_.empty() && StreamText(wholeTexts_, key, sink);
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
  unreadable_.erase(key);
  cut_.erase(key);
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
#if defined(__EMSCRIPTEN__)
  if (persistent_) webfs::Persist();
#endif
  if (failing_) {
    failing_ = false;
    Log::Infof("[Prefs] Saving preferences to '{}' works again; nothing was lost.", file_.string());
  }
  // Should this fail, the next flush opens the transaction.
  txnOpen_ = Exec("BEGIN IMMEDIATE");
  return true;
}

// Writes the cut texts and gives the space of the long ones back to the disk.
void PrefStore::Compact() {
  if (!Flush()) return;
  if (txnOpen_ && Exec("COMMIT")) txnOpen_ = false;
  if (!txnOpen_ && !Exec("VACUUM"))
    Log::Warningf("[Prefs] '{}' couldn't be compacted ({}); it keeps its size.", file_.string(), sqlite3_errmsg(db_));
  if (!txnOpen_) txnOpen_ = Exec("BEGIN IMMEDIATE");
}

void PrefStore::ReportFailure(const char* what) {
  if (failing_) return;
  failing_ = true;
  Log::Errorf("[Prefs] Saving preferences to '{}' failed: {}. The values are kept in memory and the next save "
              "tries again.",
              persistent_ ? file_.string() : std::string("memory"), what);
}

}  // namespace engine
