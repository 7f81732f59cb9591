/*
 * Checks the shared value assets: how they load and reset, how bad data is reported, and how their
 * numbers, flags and collections behave. The loading tests build their own Runtime, mostly on
 * fixture data, while the pure value tests use plain local objects without one. Assets are shared
 * by path within a Runtime, so a value set in a test is seen by later lookups there.
 */
#include <gtest/gtest.h>

#include <climits>

#include "architecture/variables/Array.h"
#include "architecture/variables/BoolWithEvent.h"
#include "architecture/variables/Int.h"
#include "architecture/variables/RuntimeDictionary.h"
#include "architecture/variables/SerializedDictionary.h"
#include "architecture/variables/Vector3Shared.h"
#include "engine/core/Runtime.h"

using namespace BaseArchitecture::Variables;
using BaseArchitecture::Events::GameEvent;

namespace {

// The fixture folder comes from a macro that the build has to define.
engine::Runtime::Options fixtureAssets() {
  engine::Runtime::Options o;
  o.assetRoot = BLASTARA_TEST_FIXTURES;
  return o;
}

TEST(VariablesTest, LoadTimeResetFollowsTheAuthoredFlag) {
  engine::Runtime rt(fixtureAssets());
  EXPECT_EQ(rt.assets().Get<Int>("Fixture/reset")->Value, 3);
  EXPECT_EQ(rt.assets().Get<Int>("Fixture/kept")->Value, 7);
  EXPECT_EQ(rt.assets().Get<ArrayInt>("Fixture/list")->Count(), 3);
  // For a list, a reset on load means that it starts out empty.
  EXPECT_EQ(rt.assets().Get<ArrayInt>("Fixture/listReset")->Count(), 0);
  // The same path is the same shared asset.
  auto a = rt.assets().Get<Int>("Fixture/reset");
  a->SetValue(42);
  EXPECT_EQ(rt.assets().Get<Int>("Fixture/reset")->GetValue(), 42);
}

TEST(VariablesTest, BadAuthoredDataNamesFileEntryAndField) {
  engine::Runtime rt(fixtureAssets());
  struct Case {
    const char* path;
    const char* expect;
  };
  // The part before the slash picks the data file and the part after it the entry: "Missing/x"
  // fails on the file, "Fixture/nope" on the entry.
  for (Case c : {Case{"Fixture/wrongType", "field 'Value' has the wrong type"}, Case{"Fixture/nope", "no entry 'nope'"},
                 Case{"Missing/x", "no such data file"}, Case{"Broken/broken", "not valid JSON"}}) {
    try {
      rt.assets().Get<Int>(c.path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const engine::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
    }
  }
  // A flag without an event to raise can't be set quietly; the attempt ends in a logic_error.
  EXPECT_THROW(rt.assets().Get<BoolWithEvent>("Fixture/flagWithoutEvent")->SetValue(true), std::logic_error);
}

TEST(VariablesTest, IntWrapsAndConverts) {
  Int i;
  i.SetValue(INT_MAX);
  // Overflow in plain signed addition is undefined in C++, so ApplyChange must not be reduced to a
  // bare += on an int.
  i.ApplyChange(1);
  EXPECT_EQ(i.GetValue(), INT_MIN);
  Int j;
  j.SetValue(i);
  i.SetValue(5);
  EXPECT_EQ(int(j), INT_MIN);  // copied once, not linked
  Vector3Shared v;
  v.ApplyChange(engine::Vec3(1, 2, 3));
  // Adding the variable to itself doubles it: (1, 2, 3) becomes (2, 4, 6).
  v.ApplyChange(v);
  EXPECT_EQ(v.GetValue(), engine::Vec3(2, 4, 6));
}

TEST(VariablesTest, BoolWithEventRaisesOnEverySet) {
  engine::Runtime rt(fixtureAssets());
  auto flag = rt.assets().Get<BoolWithEvent>("Fixture/flag");
  int raised = 0;
  flag->AddListener([&] { ++raised; });
  flag->SetValue(true);
  // The value doesn't change here, yet listeners are called again, so they can't take a call as
  // proof of a change.
  flag->SetValue(true);
  EXPECT_EQ(raised, 2);
  EXPECT_TRUE(flag->GetValue());
}

TEST(VariablesTest, ArrayIsAnOrderedSetUnderAdd) {
  ArrayInt a;
  EXPECT_TRUE(a.Add(4));
  EXPECT_FALSE(a.Add(4));
  EXPECT_EQ(a.Count(), 1);
  a.InsertAtIndex(0, 4);  // no duplicate test here
  EXPECT_EQ(a.Count(), 2);
  EXPECT_FALSE(a.Remove(9));
  // Takes out one match only: of the two 4s, one is left at index 0.
  EXPECT_TRUE(a.Remove(4));
  EXPECT_EQ(a[0], 4);
  EXPECT_THROW(a[5], std::out_of_range);
}

TEST(VariablesTest, RuntimeDictionaryAndSerializedDictionary) {
  RuntimeDictionaryIntInt d;
  EXPECT_TRUE(d.Add(1, 10));
  EXPECT_FALSE(d.Add(1, 20));
  EXPECT_EQ(d[1], 10);
  // Overwrites the 10 that the refused Add of 20 had left in place.
  d.AddOrUpdate(1, 30);
  EXPECT_EQ(d[1], 30);
  EXPECT_THROW(d[2], std::out_of_range);
  // Loading clears the contents, so key 1 is no longer there to remove.
  d.OnLoad();
  EXPECT_FALSE(d.Remove(1));

  CustomUtilities::SerializedDictionary<std::string, int> s;
  s.keyData = {"a", "b", "c"};
  // One value short: pairs are formed up to the shorter list, so "c" is dropped.
  s.valueData = {1, 2};
  s.OnAfterDeserialize();
  EXPECT_EQ(s.size(), 2u);
  s.keyData = {"a", "a"};
  // With a repeated key the later value wins. Writing the map back then leaves a single key.
  s.valueData = {1, 2};
  s.OnAfterDeserialize();
  EXPECT_EQ(s["a"], 2);
  s.OnBeforeSerialize();
  EXPECT_EQ(s.keyData.size(), 1u);
}

TEST(VariablesTest, ShippedVariablesAndEventsLoad) {
  engine::Runtime rt;
  for (auto* p : {"Variables/playerRank", "Variables/cacheAbilityCurrency", "Variables/currencyToOpen",
                  "Variables/characterReward"})
    EXPECT_EQ(rt.assets().Get<Int>(p)->Value, 0) << p;
  auto mem = rt.assets().Get<BoolWithEvent>("Variables/MemoryDebuggerEnabled");
  // The flag must point at the same shared event that others get by path, or their listeners would
  // never hear it change.
  EXPECT_EQ(mem->ValueChanged, rt.assets().Get<GameEvent>("Events/memoryDebuggerChanged"));
  EXPECT_NE(rt.assets().Get<Vector3Shared>("Variables/deviceAcceleration"), nullptr);
}

}  // namespace
