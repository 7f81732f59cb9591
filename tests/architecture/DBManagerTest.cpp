/*
 * Checks how DBManager moves values between JSON, the tracked variables and the store behind them.
 * Loading a variable with OnLoad registers it under its key, so an imported entry with that key
 * goes to the variable, and an entry nobody tracks goes straight to the store. Variables write
 * through to Prefs, which the tests read back to tell the two paths apart. The last test puts its
 * own Database behind the variables and drops it again at the end.
 */
#include <gtest/gtest.h>

#include "architecture/db/DBBool.h"
#include "architecture/db/DBFloat.h"
#include "architecture/db/DBInt.h"
#include "architecture/db/DBManager.h"
#include "architecture/db/DBString.h"
#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"

using namespace BaseArchitecture::Variables;
using engine::LogCapture;
using engine::Prefs;

namespace {

// The keys have to be set before OnLoad, which reads the stored value and registers the variable
// under its key.
struct Tracked {
  DBInt level;
  DBFloat sens;
  DBBool music;
  DBString name;
  Tracked() {
    level.Key = "level", sens.Key = "sens", music.Key = "music", name.Key = "name";
    level.OnLoad(), sens.OnLoad(), music.OnLoad(), name.OnLoad();
  }
};

TEST(DBManagerTest, LoadJsonDataUpdatesTrackedVariablesAndStoresTheRest) {
  Tracked t;
  LogCapture log;
  DBManager::LoadJsonData(DBManager::JsonData{
      {"sens", 0.1},          // a double for a float variable: rounded to float
      {"level", int64_t(4)},  // JSON integers arrive as 64 bits
      {"music", true},
      {"newFlag", false},  // nobody tracks it: stored as the integer 0
      {"coins", int64_t(250)},
      {"ratio", 0.75},
      {"single", 1.5f},
      {"title", std::string("Ana")},
      {"odd", std::vector<int>{1}},  // of no supported type: logged, the import goes on
      {"after", 1},
  });
  // The double 0.1 differs from 0.1f, so these exact comparisons hold only if the import narrows
  // the value before it is kept and stored.
  EXPECT_EQ(t.sens.Value, 0.1f);
  EXPECT_EQ(Prefs::Store().GetFloat("sens"), 0.1f);
  EXPECT_EQ(t.level.Value, 4);
  EXPECT_TRUE(t.music.Value);
  // Find gives the stored variant itself, which shows that false was kept as an int; a getter
  // would only show that it reads as 0.
  auto* flag = Prefs::Store().Find("newFlag");
  ASSERT_TRUE(flag && std::holds_alternative<int>(*flag));
  EXPECT_EQ(std::get<int>(*flag), 0);
  EXPECT_EQ(Prefs::Store().GetInt("coins"), 250);
  EXPECT_EQ(Prefs::Store().GetFloat("ratio"), 0.75f);
  EXPECT_EQ(Prefs::Store().GetFloat("single"), 1.5f);
  EXPECT_EQ(Prefs::Store().GetString("title"), "Ana");
  EXPECT_FALSE(Prefs::Store().HasKey("odd"));
  EXPECT_TRUE(log.Contains("[ERR][DBM] Error saving data odd", engine::LogLevel::Error));
  EXPECT_EQ(Prefs::Store().GetInt("after"), 1);
  // Stored without a variable: nothing new is tracked.
  EXPECT_EQ(DBManager::TrackedCount(), 4u);
}

TEST(DBManagerTest, AFailureStopsTheImportAndKeepsWhatWasApplied) {
  Tracked t;
  LogCapture log;
  // Entries are applied in text order: name comes first and stays, though by key order level would
  // come first. 9999999999 is above the int maximum of 2147483647, so level fails and music is
  // never reached.
  DBManager::LoadJsonText(R"({"name": "Bo", "level": 9999999999, "music": 1})");
  EXPECT_EQ(t.name.Value, "Bo");
  EXPECT_EQ(t.level.Value, 0);
  EXPECT_FALSE(t.music.Value);  // after the failure: not reached
  EXPECT_TRUE(log.Contains("Error saving data : Value 9999999999", engine::LogLevel::Error));

  log.Clear();
  DBManager::LoadJsonText("{not json");
  DBManager::LoadJsonText("[1, 2]");
  EXPECT_EQ(log.Count("Error saving data : "), 2u);
}

TEST(DBManagerTest, GetJsonDataExportsEveryTrackedValueAndReadsBack) {
  Tracked t;
  t.level.SetValue(12);
  t.sens.SetValue(0.25f);
  t.music.SetValue(true);
  t.name.SetValue("Zed \"the\" one");
  auto data = DBManager::GetJsonData();
  ASSERT_EQ(data.size(), 4u);
  // The order is level, music, name, sens, so index 1 below is music, although Tracked loads sens
  // second.
  EXPECT_EQ(data[0].first, "level");  // in key order
  EXPECT_EQ(std::any_cast<int>(data[0].second), 12);
  EXPECT_EQ(std::any_cast<int>(data[1].second), 1);  // a switch exports as 1 or 0
  std::string text = DBManager::GetJsonText();
  EXPECT_EQ(text, R"({"level":12,"music":1,"name":"Zed \"the\" one","sens":0.25})");

  // Every value is changed first, so the checks below can pass only if the import brings the
  // exported ones back.
  t.level.SetValue(1), t.sens.SetValue(1), t.music.SetValue(false), t.name.SetValue("");
  DBManager::LoadJsonText(text);
  EXPECT_EQ(t.level.Value, 12);
  EXPECT_EQ(t.sens.Value, 0.25f);
  EXPECT_TRUE(t.music.Value);
  EXPECT_EQ(t.name.Value, "Zed \"the\" one");
}

TEST(DBManagerTest, AnotherDatabaseCanStandBehindTheVariables) {
  // Only the int calls are overridden, which is enough because the test uses nothing but a DBInt.
  struct MapDatabase : Database {
    std::map<std::string, int> ints;
    bool HasKey(const std::string& k) override { return ints.count(k) > 0; }
    void SetInt(const std::string& k, int v) override { ints[k] = v; }
    int GetInt(const std::string& k) override { return ints[k]; }
  };
  auto db = std::make_shared<MapDatabase>();
  db->ints["level"] = 6;
  DBManager::SetDatabase(db);
  DBInt level;
  level.Key = "level";
  level.OnLoad();
  EXPECT_EQ(level.Value, 6);
  // Adds 1 to the loaded 6, and the resulting 7 goes to the map while Prefs stays untouched.
  level.ApplyChange(1);
  EXPECT_EQ(db->ints["level"], 7);
  EXPECT_FALSE(Prefs::Store().HasKey("level"));
  EXPECT_EQ(&DBManager::database(), db.get());
  DBManager::SetDatabase(nullptr);
  EXPECT_NE(&DBManager::database(), db.get());
}

}  // namespace
