/*
 * Maps storage keys to live variables and passes typed reads and writes on to one shared Database.
 * An import runs from text to parsed JSON to std::any pairs, and each pair goes either to its
 * tracked variable or straight to the store; an export walks the same map the other way. A
 * variable must have been tracked before an import, or its new value reaches only the store and
 * not the object in memory.
 */
#include "architecture/db/DBManager.h"

#include <climits>
#include <cstdint>
#include <stdexcept>

#include "architecture/db/DBConvert.h"
#include "engine/core/Log.h"

namespace BaseArchitecture::Variables {
namespace {

// Never destroyed, so variables that die during static teardown can still leave the registry.
struct State {
  std::shared_ptr<Database> _database;
  std::map<std::string, IDBVariable*> _dbVariables;
};
// Built on first use, so a variable initialised in another translation unit can register before
// this one's globals are set up.
State& S() {
  static auto* s = new State();
  return *s;
}

}  // namespace

// The map holds raw pointers it does not own, so a dying variable has to take itself out or a
// later import or export would call through a dangling one.
IDBVariable::~IDBVariable() { DBManager::Forget(this); }

Database& DBManager::database() {
  auto& db = S()._database;
  if (!db) db = std::make_shared<Database>();
  return *db;
}

void DBManager::SetDatabase(std::shared_ptr<Database> database) { S()._database = std::move(database); }

// emplace leaves an existing entry alone, so a second variable with the same key still reads and
// writes the store but gets no imports. Null is skipped, which lets untracked writes use the same
// setters.
void DBManager::TrackVariable(IDBVariable* dBVariable, const std::string& key) {
  if (dBVariable) S()._dbVariables.emplace(key, dBVariable);
}

IDBVariable* DBManager::TrackedVariable(const std::string& key) {
  auto it = S()._dbVariables.find(key);
  return it == S()._dbVariables.end() ? nullptr : it->second;
}

size_t DBManager::TrackedCount() { return S()._dbVariables.size(); }

// Searches by pointer because one variable may be tracked under several keys; erase returns the
// next iterator, which keeps the loop valid.
void DBManager::Forget(const IDBVariable* dBVariable) {
  auto& vars = S()._dbVariables;
  for (auto it = vars.begin(); it != vars.end();) it = it->second == dBVariable ? vars.erase(it) : std::next(it);
}

void DBManager::Reset() {
  S()._dbVariables.clear();
  S()._database.reset();
}

bool DBManager::HasKey(IDBVariable* v, const std::string& key) {
  TrackVariable(v, key);
  return database().HasKey(key);
}
void DBManager::SetInt(IDBVariable* v, const std::string& key, int value) {
  TrackVariable(v, key);
  database().SetInt(key, value);
}
int DBManager::GetInt(IDBVariable* v, const std::string& key) {
  TrackVariable(v, key);
  return database().GetInt(key);
}
void DBManager::SetFloat(IDBVariable* v, const std::string& key, float value) {
  TrackVariable(v, key);
  database().SetFloat(key, value);
}
float DBManager::GetFloat(IDBVariable* v, const std::string& key) {
  TrackVariable(v, key);
  return database().GetFloat(key);
}
void DBManager::SetBool(IDBVariable* v, const std::string& key, bool value) {
  TrackVariable(v, key);
  database().SetBool(key, value);
}
bool DBManager::GetBool(IDBVariable* v, const std::string& key) {
  TrackVariable(v, key);
  return database().GetBool(key);
}
void DBManager::SetString(IDBVariable* v, const std::string& key, const std::string& value) {
  TrackVariable(v, key);
  database().SetString(key, value);
}
std::string DBManager::GetString(IDBVariable* v, const std::string& key) {
  TrackVariable(v, key);
  return database().GetString(key);
}

// any_cast matches exact types, so each kind needs its own branch. Passing nullptr keeps the key
// untracked, and GetJsonData will not list it.
void DBManager::SaveUnknownVariable(const std::string& key, const std::any& value) {
  if (auto i = db_detail::AnyInteger(value)) {
    // 3000000000 exceeds 2147483647, so ToInt32 throws before anything is written; LoadJsonData
    // catches that.
    SetInt(nullptr, key, db_detail::ToInt32(*i));
  } else if (auto* f = std::any_cast<float>(&value)) {
    SetFloat(nullptr, key, *f);
  } else if (auto* d = std::any_cast<double>(&value)) {
    SetFloat(nullptr, key, db_detail::ToFloat(*d));
  } else if (auto* s = db_detail::AnyText(value)) {
    SetString(nullptr, key, *s);
  } else if (auto* b = std::any_cast<bool>(&value)) {
    SetInt(nullptr, key, *b ? 1 : 0);
  } else {
    engine::Log::Error("[ERR][DBM] Error saving data " + key);
  }
}

void DBManager::LoadJsonData(const JsonData& data) {
  // The try surrounds the whole loop, so one throwing pair also skips those after it.
  try {
    for (auto& [key, value] : data) {
      if (auto* v = TrackedVariable(key))
        v->Update(value);
      else
        SaveUnknownVariable(key, value);
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Error saving data : ") + e.what());
  }
}

void DBManager::LoadJsonData(const nlohmann::ordered_json& data) {
  if (!data.is_object()) {
    engine::Log::Error(std::string("Error saving data : expected a JSON object, got ") + data.type_name());
    return;
  }
  JsonData pairs;
  pairs.reserve(data.size());
  for (auto it = data.begin(); it != data.end(); ++it) {
    const auto& j = it.value();
    std::any v;
    // 9223372036854775808 is one past INT64_MAX and would turn negative as int64_t, so it stays
    // unsigned and matches no supported type.
    if (j.is_number_integer() && j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT64_MAX))
      v = j.get<uint64_t>();  // no integer kind of ours holds it
    else if (j.is_number_integer())
      v = j.get<int64_t>();
    else if (j.is_number_float())
      v = j.get<double>();
    else if (j.is_boolean())
      v = j.get<bool>();
    else if (j.is_string())
      v = j.get<std::string>();
    else
      v = j;  // null, array or object: stored by nobody
    pairs.emplace_back(it.key(), std::move(v));
  }
  LoadJsonData(pairs);
}

void DBManager::LoadJsonText(const std::string& text) {
  nlohmann::ordered_json j;
  try {
    // Parsing finishes before any pair is applied, so malformed text cannot cause a partial
    // import.
    j = nlohmann::ordered_json::parse(text);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Error saving data : ") + e.what());
    return;
  }
  LoadJsonData(j);
}

DBManager::JsonData DBManager::GetJsonData() {
  JsonData out;
  for (auto& [key, v] : S()._dbVariables) out.emplace_back(key, v->GetValueObject());
  return out;
}

std::string DBManager::GetJsonText() {
  // Starting from an object makes an empty registry give {} instead of null.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (auto& [key, value] : GetJsonData()) {
    // DBBool already hands over an int, so no bool branch is needed. A float of 1 is written as
    // 1.0 and so comes back as a double, which DBFloat accepts, not as an integer.
    if (auto* i = std::any_cast<int>(&value))
      j[key] = *i;
    else if (auto* f = std::any_cast<float>(&value))
      j[key] = *f;
    else if (auto* s = std::any_cast<std::string>(&value))
      j[key] = *s;
  }
  return j.dump();
}

}  // namespace BaseArchitecture::Variables
