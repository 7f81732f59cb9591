/*
 * Checks scene switching, background loading, templates and seeded runs. RegisterTwoScenes
 * supplies scenes A and B, and the tests tell which one is live by looking up the objects their
 * builders create. LoadSceneNow switches before it returns, LoadScene at the end of the frame, and
 * LoadSceneAsync over several frames, once activation is allowed.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

struct Marker : Component {
  // Shared by every Marker in the process, so a test must zero it before the part it counts.
  static inline int destroyed = 0;
  void OnDestroy() override { ++destroyed; }
};

// Only B has preload steps, four of them, each adding one to the caller's counter. The steps keep
// the pointer, so the counter must live as long as they can run.
void RegisterTwoScenes(Runtime& rt, int* preloads) {
  rt.scenes().Register("A", {[](Runtime& r) { r.CreateObject("inA")->AddComponent<Marker>(); }, {}});
  SceneDefinition b;
  b.build = [](Runtime& r) { r.CreateObject("inB"); };
  for (int i = 0; i < 4; ++i) b.preload.push_back([preloads] { ++*preloads; });
  rt.scenes().Register("B", b);
}

TEST(ScenesTest, SwitchDestroysSceneObjectsButKeepsPersistentOnes) {
  Runtime rt;
  int preloads = 0;
  RegisterTwoScenes(rt, &preloads);
  rt.scenes().LoadSceneNow("A");
  auto* keep = rt.CreateObject("keeper");
  rt.DontDestroyOnLoad(keep);
  Marker::destroyed = 0;
  rt.scenes().LoadScene("B");
  EXPECT_TRUE(rt.Find("inA"));  // the switch waits for the end of the frame
  rt.Step(0.01f);
  EXPECT_FALSE(rt.Find("inA"));
  EXPECT_TRUE(rt.Find("inB"));
  EXPECT_TRUE(rt.Find("keeper"));
  EXPECT_EQ(Marker::destroyed, 1);
  EXPECT_EQ(rt.scenes().activeSceneName(), "B");

  LogCapture cap;
  rt.scenes().LoadScene("Nowhere");
  // An unknown name is reported at the call and leaves the active scene in place.
  EXPECT_TRUE(cap.Contains("Nowhere", LogLevel::Error));
  rt.Step(0.01f);
  EXPECT_EQ(rt.scenes().activeSceneName(), "B");
}

TEST(ScenesTest, BackgroundLoadReportsProgressAndHoldsActivation) {
  Runtime rt;
  int preloads = 0;
  RegisterTwoScenes(rt, &preloads);
  rt.scenes().LoadSceneNow("A");
  auto op = rt.scenes().LoadSceneAsync("B");
  op->allowSceneActivation = false;
  std::vector<float> progress;
  for (int i = 0; i < 6; ++i) {
    rt.Step(0.01f);
    progress.push_back(op->progress);
  }
  // Preloading fills the first 0.9 of the progress and one of four steps runs in the first frame:
  // 0.9 / 4 = 0.225. With all four done it holds at 0.9 until activation is allowed.
  EXPECT_FLOAT_EQ(progress[0], 0.9f / 4);
  EXPECT_FLOAT_EQ(progress.back(), 0.9f);
  EXPECT_EQ(preloads, 4);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(rt.scenes().activeSceneName(), "A");
  op->allowSceneActivation = true;
  rt.Step(0.01f);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.f);
  EXPECT_EQ(rt.scenes().activeSceneName(), "B");
}

TEST(TemplatesTest, InstantiateWakesTheWholeObjectAfterPlacement) {
  struct Probe : Component {
    // Starting values that neither the placement nor the child count can produce, so an Awake that
    // never ran would show.
    Vec3 seenAtAwake{-1};
    int children = -1;
    void Awake() override {
      seenAtAwake = transform().position();
      children = int(transform().childCount());
    }
  };
  // The builder leaves the root at its default place. Probe must still see the position given to
  // Instantiate, and the child added after it, so Awake has to wait for both.
  Templates::Register("Test/Probe", [](Runtime& rt) {
    auto* root = rt.CreateObject("probe");
    root->AddComponent<Probe>();
    rt.CreateObject("child", &root->transform());
    return root;
  });
  Runtime rt;
  auto* go = Templates::Instantiate("Test/Probe", Placement{{1, 2, 3}, Quat(1, 0, 0, 0)});
  auto* p = go->GetComponent<Probe>();
  EXPECT_EQ(p->seenAtAwake, Vec3(1, 2, 3));
  EXPECT_EQ(p->children, 1);
  // An unknown template throws an error naming its path, whereas an unknown scene is only logged.
  try {
    Templates::Instantiate("Popups/Nope");
    ADD_FAILURE();
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("Popups/Nope"), std::string::npos);
  }
}

TEST(ScenesTest, SeededRunsAreRepeatable) {
  // The same seed and the same fixed delta give the same run.
  auto run = [](uint64_t seed) {
    Runtime::Options o;
    o.seed = seed;
    Runtime rt(o);
    struct Walker : Component {
      Vec3 p{0};
      void Update() override { p += Vec3(Random::RangeFloat(-1, 1), 0, Random::RangeFloat(-1, 1)) * Time::deltaTime(); }
    };
    auto* w = rt.CreateObject("w")->AddComponent<Walker>();
    rt.RunFrames(300);
    return w->p;
  };
  // Exact equality is intended: the same seed and deltas repeat the same float operations in the
  // same order over 300 frames.
  EXPECT_EQ(run(5), run(5));
  EXPECT_NE(run(5), run(6));
}

}  // namespace
