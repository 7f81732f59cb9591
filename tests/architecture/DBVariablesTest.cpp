/*
 * Pins down how the persisted variable kinds load, change, save and announce their values. A test
 * gives a variable its key, calls OnLoad to read the store or fall back to a default, then changes
 * it through SetValue, ApplyChange or Update and looks at what reached Prefs. A counting database
 * shows how many writes and flushes an operation caused, and a raw reader of the database on disk
 * shows when a value really got there. Registration in DBManager is tested too, for variables that
 * share a key and for one that has none.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "architecture/db/DBBool.h"
#include "architecture/db/DBBoolWithEvent.h"
#include "architecture/db/DBFloat.h"
#include "architecture/db/DBInt.h"
#include "architecture/db/DBIntWithEvent.h"
#include "architecture/db/DBManager.h"
#include "architecture/db/DBString.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "storage/TempDir.h"

using namespace BaseArchitecture::Variables;
using BaseArchitecture::Events::GameEvent;
using engine::Prefs;

namespace {

// Counts what reaches the store, so tests can tell a save (and a flush) from none.
struct CountingDatabase : Database {
  // Each override counts the call and then passes it on to Database, so values still reach Prefs
  // and can be read back. Writes of the three types share one counter, and flushes have their own.
  int sets = 0, saves = 0;
  void Save() override {
    ++saves;
    Database::Save();
  }
  void SetInt(const std::string& k, int v) override {
    ++sets;
    Database::SetInt(k, v);
  }
  void SetFloat(const std::string& k, float v) override {
    ++sets;
    Database::SetFloat(k, v);
  }
  void SetString(const std::string& k, const std::string& v) override {
    ++sets;
    Database::SetString(k, v);
  }
};

// Takes any variable kind, as all of them carry these three fields. Call it before OnLoad or
// SetValue, because both work by the key.
template <class V>
void Prepare(V& v, const std::string& key, bool reset) {
  v.Key = key;
  v.ResetToDefaultOnPlay = reset;
  v.name = key;
}

TEST(DBVariablesTest, AFreshInstallLoadsTheDefaultOrNothingByTheResetFlag) {
  for (bool reset : {true, false}) {
    SCOPED_TRACE(reset);
    DBInt i;
    DBFloat f;
    DBBool b;
    DBString s;
    Prepare(i, "i", reset);
    Prepare(f, "f", reset);
    Prepare(b, "b", reset);
    Prepare(s, "s", reset);
    // The starting 9, 9 and "old" match neither expected result, so a load that leaves the number
    // or the text alone fails: i must become 4 with the reset flag and 0 without it.
    i.Value = 9, i.DefaultValue = 4;
    f.Value = 9, f.DefaultValue = 2.5f;
    b.Value = true, b.DefaultValue = true;
    s.Value = "old", s.DefaultValue = "hello";
    i.OnLoad(), f.OnLoad(), b.OnLoad(), s.OnLoad();
    EXPECT_EQ(i.Value, reset ? 4 : 0);
    EXPECT_EQ(f.Value, reset ? 2.5f : 0.f);
    EXPECT_EQ(b.Value, reset);
    EXPECT_EQ(s.Value, reset ? "hello" : "");
    EXPECT_EQ(Prefs::Store().size(), 0u);  // loading writes nothing
  }
}

TEST(DBVariablesTest, TheGamesPersistedVariablesStartRightAndComeBack) {
  {
    // The inner block ends this runtime before the next one is built, so the changed values have
    // to come back through the store: currentLevel starts at 1, gets 1 added and is read as 2.
    engine::Runtime rt;
    auto& a = rt.assets();
    EXPECT_EQ(a.Get<DBInt>("PersistedVariables/currentLevel")->Value, 1);
    EXPECT_EQ(a.Get<DBInt>("PersistedVariables/onBoardingLevel")->Value, 1);
    EXPECT_TRUE(a.Get<DBBool>("PersistedVariables/music")->Value);
    EXPECT_TRUE(a.Get<DBBool>("PersistedVariables/sfx")->Value);
    EXPECT_FALSE(a.Get<DBBool>("PersistedVariables/isRateUsShown")->Value);
    EXPECT_EQ(a.Get<DBString>("PersistedVariables/timeLastPopupString")->Value, "");
    EXPECT_EQ(a.Get<DBString>("PersistedVariables/toastText")->Value, "");
    float sensitivity = a.Get<DBFloat>("PersistedVariables/senstivityValue")->Value;
    EXPECT_GT(sensitivity, 0.f);
    a.Get<DBInt>("PersistedVariables/currentLevel")->ApplyChange(1);
    a.Get<DBBool>("PersistedVariables/music")->SetValue(false);
    a.Get<DBFloat>("PersistedVariables/senstivityValue")->SetValue(2.5f);
  }
  engine::Runtime next;  // the next run reads what the last one stored
  EXPECT_EQ(next.assets().Get<DBInt>("PersistedVariables/currentLevel")->Value, 2);
  EXPECT_FALSE(next.assets().Get<DBBool>("PersistedVariables/music")->Value);
  EXPECT_EQ(next.assets().Get<DBFloat>("PersistedVariables/senstivityValue")->Value, 2.5f);
}

// Numbers from a hand-edited store that the game can't use load as the authored default, once.
TEST(DBVariablesTest, AStoredNumberOutsideItsAuthoredRangeLoadsTheDefaultAndReplacesIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (int level : {0, -5, INT_MIN}) {
    // Gives each stored number a store of its own, so the default written back in one round can't
    // hide a failure in the next.
    engine::ScopedPrefStore fresh;
    Prefs::Store().SetInt("currentLevel", level);
    engine::LogCapture log;
    {
      engine::Runtime rt;
      EXPECT_EQ(rt.assets().Get<DBInt>("PersistedVariables/currentLevel")->Value, 1) << level;
    }
    // Counted after the runtime is gone, so a second message from any point of its life would show
    // up here.
    EXPECT_EQ(log.Count("\"currentLevel\" held"), 1u) << level;
    EXPECT_EQ(Prefs::Store().GetInt("currentLevel"), 1) << level;
  }
  // The first three aren't finite numbers, while 0 and 1e30 are ordinary floats that only the
  // authored range rules out.
  for (float stored : {nan, inf, -inf, 0.f, 1e30f}) {
    engine::ScopedPrefStore fresh;
    Prefs::Store().SetFloat("senstivityValue", stored);
    engine::LogCapture log;
    {
      engine::Runtime rt;
      EXPECT_EQ(rt.assets().Get<DBFloat>("PersistedVariables/senstivityValue")->Value, 1.f) << stored;
    }
    EXPECT_EQ(log.Count("\"senstivityValue\" held"), 1u) << stored;
  }
  // Without an authored range only what isn't a number at all is refused.
  DBFloat f;
  Prepare(f, "f", true);
  f.DefaultValue = 2;
  // With no range set, -1e30 loads as it is and only the NaN gives way to the default 2. The
  // expected value is never NaN, so EXPECT_EQ can compare it.
  for (auto [stored, loaded] : {std::pair{-1e30f, -1e30f}, {nan, 2.f}}) {
    Prefs::Store().SetFloat("f", stored);
    f.OnLoad();
    EXPECT_EQ(f.Value, loaded) << stored;
  }
}

TEST(DBVariablesTest, BooleansAreTrueOnlyForAStoredOne) {
  for (auto [stored, expect] : {std::pair{1, true}, {2, false}, {0, false}, {-1, false}}) {
    Prefs::Store().SetInt("flag", stored);
    DBBool b;
    Prepare(b, "flag", true);
    // With a default of true, the false expected for 2, 0 and -1 can only come from the stored
    // number.
    b.DefaultValue = true;
    b.OnLoad();
    EXPECT_EQ(b.Value, expect) << stored;
  }
  DBBool b;
  Prepare(b, "flag", true);
  b.SetValue(true);
  EXPECT_EQ(Prefs::Store().GetInt("flag"), 1);
  EXPECT_EQ(std::any_cast<int>(b.GetValueObject()), 1);
}

TEST(DBVariablesTest, IntegerAndBooleanWritesFlushAtOnceFloatAndTextWait) {
  testutil::TempDir dir;
  // Backed by a real directory, so the raw reader below can see the disk apart from what the store
  // holds in memory. Locals are destroyed in reverse order, so the reader and the store go before
  // the directory object does.
  engine::ScopedPrefStore scoped(engine::PrefStore::Open(dir.path()));
  DBInt level;
  DBFloat sensitivity;
  DBString when;
  DBBool music;
  Prepare(level, "level", true);
  Prepare(sensitivity, "sens", true);
  Prepare(when, "when", true);
  Prepare(music, "music", true);
  level.DefaultValue = 1;
  level.OnLoad();
  testutil::RawDb disk(dir.db());

  level.ApplyChange(1);
  EXPECT_EQ(disk.ValueOf("level"), "2");  // on disk before ApplyChange returned
  sensitivity.ApplyChange(0.5f);
  when.SetValue("2024-01-01 10:00:00");
  // The new value can be read from the store at once, even though the disk has no row for it yet.
  EXPECT_EQ(Prefs::Store().GetFloat("sens"), 0.5f);
  EXPECT_EQ(disk.ValueOf("sens"), "<none>");
  EXPECT_EQ(disk.ValueOf("when"), "<none>");
  music.SetValue(true);  // flushes the whole store
  EXPECT_EQ(disk.ValueOf("sens"), "0.5");
  EXPECT_EQ(disk.ValueOf("when"), "2024-01-01 10:00:00");
  EXPECT_EQ(disk.ValueOf("music"), "1");
}

TEST(DBVariablesTest, WithEventKindsRaiseAfterTheSaveEveryTime) {
  auto db = std::make_shared<CountingDatabase>();
  DBManager::SetDatabase(db);
  DBIntWithEvent level;
  DBBoolWithEvent flag;
  Prepare(level, "level", true);
  Prepare(flag, "flag", true);
  level.ValueChanged = std::make_shared<GameEvent>();
  flag.ValueChanged = std::make_shared<GameEvent>();
  std::vector<std::string> seen;
  // The listener records what the store holds at the moment of the raise. If the first raise came
  // before the save, the fallback would show as "level -1".
  level.AddListener([&] { seen.push_back("level " + std::to_string(Prefs::Store().GetInt("level", -1))); });
  flag.AddListener([&] { seen.push_back("flag " + std::to_string(Prefs::Store().GetInt("flag", -1))); });

  level.SetValue(3);
  level.SetValue(3);  // unchanged: raised and saved all the same
  // A plain Int can stand in for a number in both calls: ApplyChange adds its 2 to the current 3
  // and gives 5, then SetValue replaces that with 2.
  Int two;
  two.Value = 2;
  level.ApplyChange(two);
  level.SetValue(two);
  flag.SetValue(true);
  EXPECT_EQ(seen, (std::vector<std::string>{"level 3", "level 3", "level 5", "level 2", "flag 1"}));
  EXPECT_EQ(db->sets, 5);  // one save per operation
  EXPECT_EQ(db->saves, 5);
  EXPECT_EQ(level.GetValue(), 2);

  DBIntWithEvent orphan;
  Prepare(orphan, "orphan", true);
  EXPECT_THROW(orphan.SetValue(1), std::logic_error);
  EXPECT_EQ(Prefs::Store().GetInt("orphan"), 1);  // saved before the missing event was noticed
}

TEST(DBVariablesTest, VariablesSharingAKeyShareTheValueAndTheFirstIsTracked) {
  // Held by pointer so that it can be destroyed while the second variable with the same key lives
  // on.
  auto first = std::make_unique<DBInt>();
  DBInt second;
  Prepare(*first, "coins", true);
  Prepare(second, "coins", true);
  first->OnLoad();
  first->SetValue(40);
  // The key is already taken, so this reads the shared 40 but leaves the first variable
  // registered.
  second.OnLoad();
  EXPECT_EQ(second.Value, 40);
  EXPECT_EQ(DBManager::TrackedVariable("coins"), first.get());
  first.reset();  // a variable that goes away leaves the registry
  EXPECT_EQ(DBManager::TrackedVariable("coins"), nullptr);
  // Refresh registers the variable again, and now that the key is free it becomes the tracked one.
  second.Refresh();
  EXPECT_EQ(DBManager::TrackedVariable("coins"), &second);
}

TEST(DBVariablesTest, UpdateTakesOnlyTheTypesEachKindAccepts) {
  auto db = std::make_shared<CountingDatabase>();
  DBManager::SetDatabase(db);
  DBInt i;
  DBBool b;
  DBFloat f;
  DBString s;
  Prepare(i, "i", true);
  Prepare(b, "b", true);
  Prepare(f, "f", true);
  Prepare(s, "s", true);
  // The rows run in order on the same four variables, so an expected value can come from an
  // earlier row: the refused string "10" leaves the 9 set just before it.
  struct Case {
    IDBVariable* var;
    std::any value;
    std::string expect;  // the value afterwards
    int sets;            // saves it caused
  };
  // Turns the exported value into text. A DBBool exports an int and so shows as "1" or "0";
  // whatever is neither int nor float has to be a string, or the last any_cast throws.
  auto show = [&](IDBVariable* v) {
    auto o = v->GetValueObject();
    if (auto* x = std::any_cast<int>(&o)) return std::to_string(*x);
    if (auto* x = std::any_cast<float>(&o)) return std::to_string(*x);
    return std::any_cast<std::string>(o);
  };
  // The kinds differ on a type they don't accept: int and bool keep their value but save it again,
  // while float and string save nothing.
  std::vector<Case> cases = {
      {&i, 7, "7", 1},
      {&i, int64_t(8), "8", 1},
      {&i, 9LL, "9", 1},
      {&i, std::string("10"), "9", 1},  // saved again unchanged
      {&i, std::any(), "9", 1},
      {&b, 1, "1", 1},
      {&b, int64_t(2), "0", 1},
      {&b, true, "1", 1},
      {&b, 1.0, "1", 1},
      {&f, 0.5f, std::to_string(0.5f), 1},
      {&f, 0.1, std::to_string(0.1f), 1},
      {&f, 3, std::to_string(0.1f), 0},  // an integer is not a float: nothing saved
      {&s, std::string("hi"), "hi", 1},
      {&s, 5, "hi", 0},
  };
  for (auto& c : cases) {
    int before = db->sets;
    c.var->Update(c.value);
    EXPECT_EQ(show(c.var), c.expect);
    EXPECT_EQ(db->sets - before, c.sets) << c.expect;
  }
  // Checked exactly here, because std::to_string keeps only six decimals and could hide a small
  // rounding difference.
  EXPECT_EQ(f.Value, 0.1f);
  // 1 << 40 is 1099511627776, too large for an int: the update throws and the 9 from the table
  // stays.
  EXPECT_THROW(i.Update(int64_t(1) << 40), std::overflow_error);
  EXPECT_EQ(i.Value, 9);
}

TEST(DBVariablesTest, AVariableWithoutAKeyLoadsItsDefaultAndStoresNothing) {
  engine::LogCapture log;
  DBInt i;
  i.name = "keyless";
  i.DefaultValue = 5;
  i.OnLoad();
  EXPECT_EQ(i.Value, 5);
  // Set twice to show that the missing key is reported once per variable and not once per write.
  i.SetValue(6);
  i.SetValue(7);
  EXPECT_EQ(Prefs::Store().size(), 0u);
  EXPECT_EQ(log.Count("'keyless' has no Key"), 1u);
  // With no key there is nothing stored to read, so Refresh drops the 7 and goes back to the
  // default.
  i.Refresh();
  EXPECT_EQ(i.Value, 5);
  EXPECT_EQ(DBManager::TrackedCount(), 0u);
}

}  // namespace
