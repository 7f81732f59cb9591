/*
 * Checks that a singleton component is found or created on demand in the current Runtime, and that
 * the persistent variant also survives scene loads. The fixture gives each test a fresh Runtime,
 * and Instance() takes no runtime argument, so its answer depends on which Runtime is current.
 * Destruction and the removal of duplicates are checked after a Step, not straight after the call
 * that asks for them.
 */
#include <gtest/gtest.h>

#include "architecture/singletons/SingletonPersistent.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace game_test {
class ScoreBoard : public CustomUtilities::Singleton<ScoreBoard> {
 public:
  // Changed only by a test, so a zero read after a lookup shows that the object is a new one.
  int hits = 0;
};
class MusicBox : public CustomUtilities::SingletonPersistent<MusicBox> {};
}  // namespace game_test

using game_test::MusicBox;
using game_test::ScoreBoard;

namespace {

struct Marker : Component {};

struct SingletonTest : ::testing::Test {
  Runtime rt;
};

TEST_F(SingletonTest, InstanceCreatesOneObjectNamedAfterTheClassAndKeepsIt) {
  // Compared as a difference, so the test doesn't depend on how many objects a new Runtime starts
  // with.
  size_t before = rt.objectCount();
  ScoreBoard* a = ScoreBoard::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject().name(), "ScoreBoard");
  EXPECT_EQ(ScoreBoard::Instance(), a);
  EXPECT_EQ(rt.objectCount(), before + 1);
}

TEST_F(SingletonTest, InstanceFindsAnExistingComponentAndASecondStaysAliveButIsNotTheInstance) {
  auto* first = rt.CreateObject("board")->AddComponent<ScoreBoard>();
  auto* second = rt.CreateObject("other")->AddComponent<ScoreBoard>();
  rt.Step(0.01f);
  EXPECT_EQ(ScoreBoard::Instance(), first);
  EXPECT_FALSE(second->destroyed());
  EXPECT_FALSE(second->gameObject().destroyed());
}

TEST_F(SingletonTest, DestroyedInstanceCountsAsEmptyAndIsLookedUpOrMadeAgain) {
  ScoreBoard* a = ScoreBoard::Instance();
  a->hits = 5;
  rt.Destroy(&a->gameObject());
  rt.Step(0.01f);
  ScoreBoard* b = ScoreBoard::Instance();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->hits, 0);
  EXPECT_EQ(rt.FindObjectsOfType<ScoreBoard>().size(), 1u);

  // An inactive object's component is not "found": a fresh one is made.
  rt.Destroy(&b->gameObject());
  auto* hidden = rt.CreateObject("hidden");
  hidden->SetActive(false);
  // Added after the deactivation, so this component has never been on an active object when the
  // lookup runs.
  hidden->AddComponent<ScoreBoard>();
  rt.Step(0.01f);
  EXPECT_NE(&ScoreBoard::Instance()->gameObject(), hidden);
}

TEST_F(SingletonTest, AnInstanceDoesNotLeakBetweenRuntimes) {
  ScoreBoard* fromHere = ScoreBoard::Instance();
  ASSERT_NE(fromHere, nullptr);
  {
    Runtime other;  // becomes current while it lives
    // Its first component takes the same slot number the outer instance has.
    auto* unrelated = other.CreateObject("unrelated")->AddComponent<Marker>();
    ScoreBoard* there = ScoreBoard::Instance();
    // Compared as void pointers because the two types are unrelated. A remembered slot number used
    // without regard to the runtime would lead to the Marker here.
    ASSERT_NE(static_cast<void*>(there), static_cast<void*>(unrelated));
    // Going through Component forces a real run-time type check; a dynamic_cast from ScoreBoard to
    // itself would check nothing.
    EXPECT_NE(dynamic_cast<ScoreBoard*>(static_cast<Component*>(there)), nullptr);
    EXPECT_EQ(&there->runtime(), &other);
    EXPECT_EQ(there->gameObject().name(), "ScoreBoard");
  }
  // The inner runtime freed its instance; this runtime's lookup finds its own component again.
  EXPECT_EQ(&ScoreBoard::Instance()->runtime(), &rt);
}

TEST_F(SingletonTest, SecondPersistentDestroysItsOwnObjectAndTheFirstSurvivesSceneChanges) {
  rt.scenes().Register("A", {[](Runtime& r) { r.CreateObject("music")->AddComponent<MusicBox>(); }, {}});
  rt.scenes().Register("B", {[](Runtime& r) { r.CreateObject("plain"); }, {}});
  rt.scenes().LoadSceneNow("A");
  MusicBox* first = MusicBox::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name(), "music");

  auto* dupObj = rt.CreateObject("music copy");
  dupObj->AddComponent<MusicBox>();
  // Taken before the step because the raw pointer dangles once the copy is gone, while a Ref then
  // tests false.
  Ref<GameObject> dup(dupObj);
  rt.Step(0.01f);
  EXPECT_FALSE(dup);
  EXPECT_EQ(MusicBox::Instance(), first);

  Ref<MusicBox> keep(first);
  rt.scenes().LoadSceneNow("B");
  ASSERT_TRUE(keep);
  EXPECT_EQ(MusicBox::Instance(), first);
  // Reloading the scene that held it brings a copy, which removes itself.
  rt.scenes().LoadSceneNow("A");
  rt.Step(0.01f);
  EXPECT_EQ(rt.FindObjectsOfType<MusicBox>().size(), 1u);
  EXPECT_TRUE(keep);
}

TEST_F(SingletonTest, OnValidateRenamesTheObjectAfterTheClass) {
  auto* s = rt.CreateObject("whatever")->AddComponent<ScoreBoard>();
  s->OnValidate();
  EXPECT_EQ(s->gameObject().name(), "ScoreBoard");
}

}  // namespace
