#pragma once
#include <any>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "architecture/db/Database.h"
#include "architecture/db/IDBVariable.h"

namespace BaseArchitecture::Variables {

// The registry of persisted variables and the way to their store. Every getter and setter first
// records the variable under the key (the first variable to touch a key keeps it), then forwards
// to the Database in use.
class DBManager {
 public:
  // Key and value pairs, applied in order by LoadJsonData.
  using JsonData = std::vector<std::pair<std::string, std::any>>;

  static bool HasKey(IDBVariable* dBVariable, const std::string& key);
  static void SetInt(IDBVariable* dBVariable, const std::string& key, int value);
  static int GetInt(IDBVariable* dBVariable, const std::string& key);
  static void SetFloat(IDBVariable* dBVariable, const std::string& key, float value);
  static float GetFloat(IDBVariable* dBVariable, const std::string& key);
  static void SetBool(IDBVariable* dBVariable, const std::string& key, bool value);
  static bool GetBool(IDBVariable* dBVariable, const std::string& key);
  static void SetString(IDBVariable* dBVariable, const std::string& key, const std::string& value);
  static std::string GetString(IDBVariable* dBVariable, const std::string& key);

  static void TrackVariable(IDBVariable* dBVariable, const std::string& key);
  // Stores a value no variable is tracked for, by its type (int, int64_t, float, double,
  // std::string, bool). Other types are logged and not stored. An int64_t outside 32 bits throws
  // std::overflow_error.
  static void SaveUnknownVariable(const std::string& key, const std::any& value);

  // Imports pairs in order: a tracked key updates its variable, any other key is stored as it is.
  // A failure stops the import (pairs already handled stay) and is logged.
  static void LoadJsonData(const JsonData& data);
  // The same from JSON: integers arrive as int64_t, other numbers as double; null, arrays and
  // objects are values of no supported type.
  static void LoadJsonData(const nlohmann::ordered_json& data);
  // JSON text of one object; text that doesn't parse is logged and nothing is imported.
  static void LoadJsonText(const std::string& text);

  // Every tracked variable's value by key, in key order: DBInt its integer, DBBool 1 or 0,
  // DBFloat its float, DBString its text. GetJsonText() is the same as a JSON object, which
  // LoadJsonText() reads back.
  static JsonData GetJsonData();
  static std::string GetJsonText();

  static Database& database();
  // Puts another Database behind the registry; null goes back to the plain one.
  static void SetDatabase(std::shared_ptr<Database> database);
  static IDBVariable* TrackedVariable(const std::string& key);
  static size_t TrackedCount();
  // Forgets every tracked variable and goes back to the plain Database (a test's fresh start).
  static void Reset();
  // Drops every key tracked for the variable.
  static void Forget(const IDBVariable* dBVariable);
};

}  // namespace BaseArchitecture::Variables
