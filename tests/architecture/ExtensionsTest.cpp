/*
 * Tests the list shuffle for fairness and the engine helpers for adding a component once and for
 * keeping an object across scene changes. The shuffle tests fix the seed and compare frequencies
 * over thousands of runs, while the others build real objects in a Runtime.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "architecture/extensions/DonotDestroyObjectOnLoad.h"
#include "architecture/extensions/EngineExtensions.h"
#include "architecture/extensions/ListExtensions.h"
#include "engine/core/Runtime.h"

using namespace engine;
using BaseArchitecture::EngineExtensions::DonotDestroyObjectOnLoad;
using BaseArchitecture::EngineExtensions::EngineExtensions;
using BaseArchitecture::LanguageExtensions::ListExtensions;

namespace {

struct Marker : Component {};

TEST(ExtensionsTest, ShuffleOfTwoSwapsAboutHalfTheTime) {
  // The fixed seed makes the run repeatable. Over 4000 fair trials the share of swaps has a
  // standard deviation of about 0.008, so the 0.04 allowed below is some five times that.
  ListExtensions::Seed(7);
  int swapped = 0;
  const int trials = 4000;
  for (int i = 0; i < trials; ++i) {
    std::vector<int> v{1, 2};
    ListExtensions::Shuffle(v);
    ASSERT_TRUE((v == std::vector<int>{1, 2}) || (v == std::vector<int>{2, 1}));
    swapped += v[0] == 2;
  }
  EXPECT_NEAR(double(swapped) / trials, 0.5, 0.04);
}

TEST(ExtensionsTest, ShuffleReachesEveryOrderEvenlyAndLeavesShortListsAlone) {
  ListExtensions::Seed(11);
  std::map<std::array<int, 3>, int> seen;
  const int trials = 6000;
  for (int i = 0; i < trials; ++i) {
    std::array<int, 3> a{0, 1, 2};
    ListExtensions::Shuffle(a);
    ++seen[a];
  }
  ASSERT_EQ(seen.size(), 6u);  // a shuffle that never leaves an element in place would reach only 2
  // A fair shuffle gives each of the six orders about 1000 of the 6000 trials, and the tolerance
  // of 0.03 allows 180 either way.
  for (auto& [order, n] : seen) EXPECT_NEAR(double(n) / trials, 1.0 / 6, 0.03);

  std::vector<int> empty, one{42};
  ListExtensions::Shuffle(empty);
  ListExtensions::Shuffle(one);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(one, std::vector<int>{42});
}

TEST(ExtensionsTest, GetOrAddComponentAddsOnceThenReturnsTheSame) {
  Runtime rt;
  auto* go = rt.CreateObject("host");
  Marker* added = EngineExtensions::GetOrAddComponent<Marker>(*go);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(EngineExtensions::GetOrAddComponent<Marker>(go), added);
  EXPECT_EQ(go->GetComponents<Marker>().size(), 1u);
  // The cast gives the null a type from which the template can pick the pointer overload, which
  // answers null with null.
  EXPECT_EQ(EngineExtensions::GetOrAddComponent<Marker>(static_cast<GameObject*>(nullptr)), nullptr);
}

TEST(ExtensionsTest, DonotDestroyObjectOnLoadKeepsItsHierarchyAcrossSceneChanges) {
  Runtime rt;
  rt.scenes().Register("A", {[](Runtime& r) {
                               auto* root = r.CreateObject("keeper");
                               r.CreateObject("child", &root->transform());
                               // Added to the root only, so the child can survive just by
                               // belonging to it, while "scenery" has no such parent and goes with
                               // the scene.
                               root->AddComponent<DonotDestroyObjectOnLoad>();
                               r.CreateObject("scenery");
                             },
                             {}});
  rt.scenes().Register("B", {[](Runtime&) {}, {}});
  rt.scenes().LoadSceneNow("A");
  // A Ref tests false once its object is destroyed, so it can still be asked after the scene
  // change, when a raw pointer might dangle.
  Ref<GameObject> keeper(rt.Find("keeper")), child(rt.Find("child")), scenery(rt.Find("scenery"));
  rt.scenes().LoadSceneNow("B");
  rt.Step(0.01f);
  EXPECT_TRUE(keeper);
  EXPECT_TRUE(child);
  EXPECT_FALSE(scenery);
}

}  // namespace
