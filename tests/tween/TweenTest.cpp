/*
 * Drives a tween system frame by frame in a bare runtime and compares transforms, counters and
 * handles with values worked out from the elapsed time. The fixture holds the runtime, the system
 * and one target object; a test creates tweens, advances simulated seconds, then checks. Midpoint
 * checks use linear easing, with tolerances that leave room for a frame of movement.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"

using namespace engine;
using namespace engine::tween;

namespace {
// rt must stay first: members are initialised in declaration order, and sys and go are created
// from it.
struct TweenFixture : ::testing::Test {
  Runtime rt;
  TweenSystem* sys = rt.AddSystem<TweenSystem>();
  GameObject* go = rt.CreateObject("Target");
  // 1/64 s is exact in binary, so loop boundaries land on frames without drift.
  void Seconds(float s, float dt = 1.f / 64.f) { rt.RunFrames(int(std::lround(s / dt)), dt); }
};
}  // namespace

TEST(TweenEase, EveryEaseStartsAtZeroAndEndsAtOne) {
  // The cast covers the enumerators from Unset to InOutFlash; a new ease placed outside that range
  // goes untested.
  for (int e = int(Ease::Unset); e <= int(Ease::InOutFlash); ++e) {
    EXPECT_FLOAT_EQ(Evaluate(Ease(e), 0.f), 0.f) << e;
    EXPECT_FLOAT_EQ(Evaluate(Ease(e), 1.f), 1.f) << e;
    float mid = Evaluate(Ease(e), 0.5f);
    EXPECT_GT(mid, -0.5f) << e;
    EXPECT_LT(mid, 1.5f) << e;
  }
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.f);   // back overshoots below the start
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.f);
  EXPECT_NEAR(Evaluate(Ease::Linear, 0.3f), 0.3f, 1e-6f);
  EXPECT_NEAR(Evaluate(Ease::InQuad, 0.5f), 0.25f, 1e-6f);
}

// One loop lasts 1 + 0.5 = 1.5 s, so two make 3 s, the second played backwards. The callback sits
// at 1 s and must fire on the forward pass but not on the way back.
TEST_F(TweenFixture, YoyoSequenceRunsToItsEndAndComesBack) {
  int steps = 0, completes = 0, callbacks = 0;
  Sequence s = NewSequence();
  s.Append(DOLocalMoveX(go->transform(), 10, 1).SetEase(Ease::Linear))
      .AppendCallback([&] { ++callbacks; })
      .Append(DOScale(go->transform(), 2, 0.5f).SetEase(Ease::Linear));
  s.SetLoops(2, LoopType::Yoyo).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
  EXPECT_FLOAT_EQ(s.Duration(), 3.f);

  Seconds(0.5f);
  EXPECT_NEAR(go->transform().localPosition().x, 5, 0.2f);
  Seconds(1.0f);  // 1.5 s: end of the first loop
  EXPECT_NEAR(go->transform().localPosition().x, 10, 1e-3f);
  EXPECT_NEAR(go->transform().localScale().x, 2, 0.05f);
  EXPECT_EQ(steps, 1);
  Seconds(0.75f);  // on the way back: scale already undone, x moving back
  EXPECT_NEAR(go->transform().localScale().x, 1, 1e-3f);
  // At 2.25 s the sequence stands at 3 - 2.25 = 0.75 s of its timeline: before the scale step, and
  // at x = 7.5.
  EXPECT_NEAR(go->transform().localPosition().x, 7.5f, 0.2f);
  Seconds(1.0f);
  EXPECT_NEAR(go->transform().localPosition().x, 0, 1e-3f);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(sys->ActiveCount(), 0u);
}

TEST_F(TweenFixture, RestartLoopsAndInfiniteLoops) {
  auto t = DOLocalMoveY(go->transform(), 4, 1).SetEase(Ease::Linear).SetLoops(3, LoopType::Restart);
  // 1.5 s is halfway through the second loop, so y is at 4 * 0.5 = 2 with one loop completed.
  Seconds(1.5f);
  EXPECT_NEAR(go->transform().localPosition().y, 2, 0.15f);
  EXPECT_EQ(t.CompletedLoops(), 1);
  Seconds(2.0f);
  EXPECT_NEAR(go->transform().localPosition().y, 4, 1e-3f);
  EXPECT_FALSE(t.IsActive());

  GameObject* other = rt.CreateObject("Other");
  auto forever = DOLocalMoveY(other->transform(), 1, 0.5f).SetLoops(-1, LoopType::Yoyo);
  Seconds(10);
  EXPECT_TRUE(forever.IsActive());
  // 10 s holds 20 loops of 0.5 s; asking for 19 leaves room for one not yet counted.
  EXPECT_GE(forever.CompletedLoops(), 19);
}

TEST_F(TweenFixture, GameTimeAndRealTime) {
  GameObject* b = rt.CreateObject("B");
  auto scaled = DOLocalMoveX(go->transform(), 1, 1).SetEase(Ease::Linear);
  auto real = DOLocalMoveX(b->transform(), 1, 1).SetEase(Ease::Linear).SetUpdate(true);
  rt.time().timeScale = 0;
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(go->transform().localPosition().x, 0);
  EXPECT_NEAR(b->transform().localPosition().x, 0.5f, 0.03f);
  rt.time().timeScale = 1;
  // The real-time tween has had about 1.1 s and is finished, while the scaled one counts just the
  // 0.6 s since the time scale was restored.
  Seconds(0.6f);
  EXPECT_NEAR(b->transform().localPosition().x, 1, 1e-4f);
  EXPECT_NEAR(go->transform().localPosition().x, 0.6f, 0.03f);
}

TEST_F(TweenFixture, TargetDestroyedStopsSilently) {
  bool completed = false;
  auto t = DOMove(go->transform(), Vec3(5), 1).OnComplete([&] { completed = true; });
  Seconds(0.3f);
  rt.Destroy(go);
  Seconds(1.5f);
  EXPECT_FALSE(completed);
  EXPECT_FALSE(t.IsActive());

  // A value tween linked to an object dies with it too.
  GameObject* owner = rt.CreateObject("Owner");
  float v = 0;
  // The tween works through two lambdas and has no transform as its target, so SetLink is what
  // ties it to owner.
  auto vt = To([&] { return v; }, [&](float x) { v = x; }, 10.f, 1).SetLink(owner);
  Seconds(0.5f);
  rt.DestroyImmediate(owner);
  float frozen = v;
  Seconds(1);
  EXPECT_EQ(v, frozen);
  EXPECT_FALSE(vt.IsActive());
}

TEST_F(TweenFixture, KillPauseAndCompleteControl) {
  int completes = 0;
  auto a = DOLocalMoveX(go->transform(), 10, 1).OnComplete([&] { ++completes; });
  Seconds(0.2f);
  a.Kill();  // no completion
  Seconds(1);
  EXPECT_EQ(completes, 0);
  EXPECT_LT(go->transform().localPosition().x, 10);

  auto b = DOLocalMoveX(go->transform(), 10, 1).OnComplete([&] { ++completes; });
  Seconds(0.2f);
  b.Kill(true);  // jumps to the end first
  EXPECT_EQ(completes, 1);
  EXPECT_FLOAT_EQ(go->transform().localPosition().x, 10);

  auto c = DOLocalMoveZ(go->transform(), 1, 1).SetEase(Ease::Linear);
  Seconds(0.25f);
  sys->PauseAll();
  float z = go->transform().localPosition().z;
  Seconds(1);
  EXPECT_FLOAT_EQ(go->transform().localPosition().z, z);
  sys->PlayAll();
  // Paused at 0.25 s, c still needs 0.75 s; the second spent paused must not count.
  Seconds(1);
  EXPECT_FLOAT_EQ(go->transform().localPosition().z, 1);
  EXPECT_EQ(Tweens::Kill(go), 0);  // nothing left on it
}

TEST_F(TweenFixture, DelaysRelativeFromAndValueTweens) {
  go->transform().SetLocalPosition({1, 0, 0});
  // SetRelative makes 2 an offset, so the end is 1 + 2 = 3. The first half second is delay, and x
  // must not move during it.
  auto t = DOLocalMoveX(go->transform(), 2, 1).SetRelative().SetDelay(0.5f).SetEase(Ease::Linear);
  Seconds(0.5f);
  EXPECT_FLOAT_EQ(go->transform().localPosition().x, 1);
  Seconds(1.05f);
  EXPECT_NEAR(go->transform().localPosition().x, 3, 1e-4f);

  GameObject* f = rt.CreateObject("From");
  DOScale(f->transform(), 0.f, 0.5f).From();
  EXPECT_FLOAT_EQ(f->transform().localScale().x, 0);  // jumps to the from value at once
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(f->transform().localScale().x, 1);

  int counted = -1;
  ToInt([&] { return 0; }, [&](int v) { counted = v; }, 100, 1).SetEase(Ease::Linear);
  Seconds(0.5f);
  EXPECT_NEAR(counted, 50, 2);
  bool called = false;
  DelayedCall(0.3f, [&] { called = true; });
  // 0.2 s rounds to 13 frames, about 0.203 s, so this check comes before the 0.3 s mark and the
  // next, at about 0.406 s, after it.
  Seconds(0.2f);
  EXPECT_FALSE(called);
  Seconds(0.2f);
  EXPECT_TRUE(called);
}

TEST_F(TweenFixture, ShakeStaysWithinStrengthAndSettlesAtOrigin) {
  go->transform().SetLocalPosition({3, 4, 5});
  float maxDist = 0;
  auto t = DOShakePosition(go->transform(), 0.75f, 10, 10, 90, false, true);
  t.OnUpdate([&] { maxDist = std::max(maxDist, glm::length(go->transform().localPosition() - Vec3(3, 4, 5))); });
  Seconds(1);
  EXPECT_GT(maxDist, 2.f);
  // 1.7321 is the square root of 3 rounded up: an offset of up to 10 on each axis is at most about
  // 17.32 long. The lower bound above shows that the target did shake.
  EXPECT_LE(maxDist, 10.f * 1.7321f + 1e-3f);
  EXPECT_NEAR(glm::length(go->transform().localPosition() - Vec3(3, 4, 5)), 0, 1e-4f);
}

TEST_F(TweenFixture, ThousandTweensAndNewTweensStartNextFrame) {
  std::vector<GameObject*> objs;
  for (int i = 0; i < 1000; ++i) {
    objs.push_back(rt.CreateObject("T"));
    DOLocalMoveX(objs.back()->transform(), 1, 1);
  }
  // No frame has run yet, so new tweens must count as active from their creation.
  EXPECT_EQ(sys->ActiveCount(), 1000u);
  Seconds(1.1f);
  EXPECT_EQ(sys->ActiveCount(), 0u);
  for (auto* o : objs) EXPECT_FLOAT_EQ(o->transform().localPosition().x, 1);
}
