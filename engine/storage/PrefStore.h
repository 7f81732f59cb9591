#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {
struct PrefRows;

// The key-value preference store: one SQLite file, prefs.db, holding integers, floats and texts
// under case-sensitive keys. Other tools read the file, so its table is plain:
//   prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK(type IN ('int','float','text')), value)
//
// Every value is cached in memory when the store opens, so reads never touch the disk, and a write
// only marks its key. Flush() writes the marked keys into the transaction that stays open and
// commits it: that commit is what makes writes durable. A process killed at any moment keeps
// exactly the state of some flush.
//
// Nothing here throws. A file that is not this store (not a database, damaged pages, a `prefs`
// of another shape, rows the table's own rules forbid) is moved aside; a fresh store starts with
// every value that could still be read from it, and what could not stays in the moved copy. A
// folder that can't be written gives an in-memory store for the run. A failed flush keeps the
// values and the next flush writes them again; the failure is logged once per failing streak.
//
// Keys and texts have a length bound, so a hand-edited file can't make a run hold a huge value:
// a longer text reads cut (after a copy of the whole file is kept), a longer key isn't read.
class PrefStore {
 public:
  using Value = std::variant<int, float, std::string>;
  static constexpr size_t kMaxKeyBytes = 1024;
  static constexpr size_t kMaxTextBytes = size_t(1) << 20;

  // <dir>/prefs.db; the folder is created when missing.
  static std::unique_ptr<PrefStore> Open(const std::filesystem::path& dir);
  // A store that lives only as long as the object: tests, and the fallback when the disk fails.
  static std::unique_ptr<PrefStore> InMemory();

  ~PrefStore();  // flushes
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  bool HasKey(const std::string& key) const { return cache_.count(key) > 0; }
  // A key that is absent, or holds another type, answers the default.
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = {}) const;
  // Typed view of a value; null when absent or of another type.
  const Value* Find(const std::string& key) const;
  // The content, as bytes, of a row under `key` that couldn't be read as a value (a BLOB, a text
  // tagged as an integer, a type tag other than int/float/text); null when there is none. Such a
  // key reads as absent; its owner may keep the content elsewhere before it writes the key.
  const std::string* Unreadable(const std::string& key) const;
  // The copy this open left of a file that held something the store could not use; empty if none.
  const std::filesystem::path& keptCopy() const { return keptCopy_; }
  // True while `key` holds a text that was read cut (it was longer than kMaxTextBytes) and not
  // written since.
  bool IsCut(const std::string& key) const { return cut_.count(key) > 0; }
  // Hands the whole content of such a text to `sink`, piece by piece, from the file that keeps it
  // whole, so its owner can read what it needs without holding it. False when the key isn't cut,
  // the content can't be read there, or `sink` answered false (stop).
  bool ReadWholeText(const std::string& key, const std::function<bool(std::string_view)>& sink) const;
  // The file ReadWholeText reads: the kept copy, or the file itself when it stays untouched.
  const std::filesystem::path& wholeTextFile() const { return wholeTexts_; }

  void SetInt(const std::string& key, int value) { Write(key, value); }
  void SetFloat(const std::string& key, float value) { Write(key, value); }
  void SetString(const std::string& key, std::string value) { Write(key, std::move(value)); }

  // Commits every write since the last successful flush. False when that failed; the values stay
  // in memory and are written again by the next flush.
  bool Flush();

  // True when the values reach a file; false for the in-memory store (by choice or fallback).
  bool persistent() const { return persistent_; }
  const std::filesystem::path& file() const { return file_; }
  // Keys written since the last successful flush.
  size_t unflushedCount() const { return dirty_.size(); }
  size_t size() const { return cache_.size(); }
  // Every readable value, for a copy of the store elsewhere (a worker process).
  const std::unordered_map<std::string, Value>& values() const { return cache_; }
  // The open connection, for diagnostics and tests (PRAGMAs, fault injection).
  sqlite3* connection() const { return db_; }

 private:
  PrefStore() = default;
  // 0 on success, else an SQLite result code with `error` filled in.
  int OpenFile(const std::filesystem::path& file, std::string& error);
  int OpenMemoryDb(std::string& error);
  int Prepare(std::string& error);
  void Close();

  void Write(const std::string& key, Value v);
  bool Upsert(const std::string& key, const Value& v);
  bool Exec(const char* sql);
  void ReportFailure(const char* what);
  void Compact();

  // `whole` is the file that keeps the texts the rows hold cut.
  void Adopt(struct PrefRows& rows, const std::filesystem::path& whole);
  void KeepCutTexts(const struct PrefRows& rows);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  bool persistent_ = false;
  bool txnOpen_ = false;
  bool failing_ = false;   // logged once until a flush succeeds again
  std::filesystem::path file_;
  std::unordered_map<std::string, Value> cache_;
  std::unordered_set<std::string> dirty_;
  std::unordered_map<std::string, std::string> unreadable_;
  std::filesystem::path keptCopy_;
  std::unordered_set<std::string> cut_;
  std::filesystem::path wholeTexts_;  // where the cut texts are whole
};

}  // namespace engine
