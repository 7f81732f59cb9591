/*
 * Exercises the drawable components without a window: mesh renderers and their float overrides,
 * the draw lists prepared from them, and particle emission. The frame tests place objects before a
 * camera at the origin, run PrepareFrame and inspect the resulting pass, so culling and order are
 * checked as data, not pixels. The particle tests advance time by calling Simulate themselves,
 * which makes the expected counts exact; the runtime is stepped where a destroyed object has to be
 * gone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/FramePrep.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

using namespace engine;

namespace {

// Compares addresses without dereferencing the pointer, so it can still be asked about a renderer
// whose object has been destroyed.
bool listed(MeshRenderer* mr) {
  auto& all = MeshRenderer::All();
  return std::find(all.begin(), all.end(), mr) != all.end();
}

TEST(MeshRendererProps, FloatOverridesDriveOpacityDissolveAndThePass) {
  Runtime rt;
  auto* mr = rt.CreateObject("a")->AddComponent<MeshRenderer>(MeshShape::Sphere(1));
  EXPECT_FALSE(mr->isTransparent());
  EXPECT_FLOAT_EQ(mr->GetFloat("_Opacity", 1.f), 1.f);
  mr->SetFloat("_Opacity", 0.25f);
  mr->material.opacity = 0.5f;
  // The override multiplies the material's opacity instead of replacing it: 0.25 * 0.5 = 0.125.
  // Clearing it below leaves the material's 0.5 alone.
  EXPECT_FLOAT_EQ(mr->effectiveOpacity(), 0.125f);
  EXPECT_TRUE(mr->isTransparent());
  // Out-of-range input: 3 is read back as 1.
  mr->SetFloat("_DissolveAmount", 3.f);
  EXPECT_FLOAT_EQ(mr->dissolveAmount(), 1.f);
  mr->SetFloat("Custom", 7.f);
  EXPECT_TRUE(mr->HasFloat("Custom"));
  EXPECT_FLOAT_EQ(mr->GetFloat("Custom"), 7.f);
  mr->ClearFloat("_Opacity");
  EXPECT_FLOAT_EQ(mr->effectiveOpacity(), 0.5f);
}

TEST(MeshRendererProps, OnlyEnabledRenderersOfActiveObjectsAreListedAndDrawn) {
  Runtime rt;
  GameObject* go = rt.CreateObject("a");
  auto* mr = go->AddComponent<MeshRenderer>(MeshShape::Box(Vec3(1)));
  EXPECT_TRUE(listed(mr));
  mr->SetEnabled(false);
  EXPECT_FALSE(listed(mr));
  mr->SetEnabled(true);
  go->SetActive(false);
  EXPECT_FALSE(listed(mr));
  go->SetActive(true);
  EXPECT_TRUE(listed(mr));
  rt.Destroy(go);
  // The list is checked after a step has followed Destroy; from here on mr may be used as an
  // address only.
  rt.Step(1 / 60.f);
  EXPECT_FALSE(listed(mr));
}

TEST(FramePrep, CullsWhatNoCameraSeesAndSortsBlendedFarToNear) {
  Runtime rt;
  GameObject* cam = rt.CreateObject("cam");
  cam->AddComponent<Camera>();  // at the origin looking +Z
  auto add = [&](Vec3 p, float opacity) {
    auto* mr = rt.CreateObject("o")->AddComponent<MeshRenderer>(MeshShape::Sphere(0.5f));
    mr->transform().SetPosition(p);
    mr->SetFloat("_Opacity", opacity);
    return mr;
  };
  add({0, 0, 5}, 1);
  add({0, 0, -5}, 1);  // behind
  auto* nearGlass = add({0, 0, 4}, 0.5f);
  auto* farGlass = add({0, 0, 9}, 0.5f);
  add({0, 0, 6}, 0);   // fully faded: not drawn at all
  auto* lr = rt.CreateObject("line")->AddComponent<LineRenderer>();
  lr->SetPositions({{-1, 0, 3}, {0, 1, 3}, {1, 0, 3}});
  render::FrameLists fl;
  render::PrepareFrame(rt, {1280, 720}, fl);
  ASSERT_EQ(fl.passes.size(), 1u);
  auto& pass = fl.passes[0];
  // Of the five spheres, the one at z = 5 is the sole opaque entry: the one at z = -5 is culled
  // and the one with opacity 0 is dropped. The two at 0.5 go to the blended list, z = 9 before z =
  // 4, so the nearer one blends over the farther.
  EXPECT_EQ(pass.opaque.size(), 1u);
  ASSERT_EQ(pass.transparent.size(), 2u);
  EXPECT_EQ(pass.transparent[0].renderer, farGlass);
  EXPECT_EQ(pass.transparent[1].renderer, nearGlass);
  // Three points give two segments of four vertices each, 8 in all, gathered into one batch of two
  // quads.
  EXPECT_EQ(pass.quads.size(), 2u * 4);  // two ribbon segments
  ASSERT_EQ(pass.batches.size(), 1u);
  EXPECT_EQ(pass.batches[0].quadCount, 2u);
}

// The ground is drawn after what stands on it, paving before turf before land, so the covered
// ground is rejected by the depth test instead of shaded; a prop farther away than the ground's
// centre still comes first.
TEST(FramePrep, DrawsTheGroundLayersAfterEverythingElseInStackingOrder) {
  Runtime rt;
  GameObject* cam = rt.CreateObject("cam");
  cam->AddComponent<Camera>();
  auto add = [&](Vec3 p, SurfacePattern pattern) {
    auto* mr = rt.CreateObject("o")->AddComponent<MeshRenderer>(MeshShape::Box(Vec3(1)));
    mr->transform().SetPosition(p);
    mr->material.pattern = pattern;
    return mr;
  };
  // The ground boxes stand nearer the camera (z = 3 to 5) than the props (z = 10 and 12), and land
  // is nearest of all, so sorting by distance alone would fail this test.
  auto* land = add({0, -1, 3}, SurfacePattern::Terrain);
  auto* turf = add({0, -1, 4}, SurfacePattern::Turf);
  auto* paving = add({0, -1, 5}, SurfacePattern::Tiles);
  auto* crate = add({0, 0, 12}, SurfacePattern::Planks);
  auto* plain = add({0, 0, 10}, SurfacePattern::None);
  render::FrameLists fl;
  render::PrepareFrame(rt, {1280, 720}, fl);
  ASSERT_EQ(fl.passes.size(), 1u);
  std::vector<const MeshRenderer*> order;
  for (auto& it : fl.passes[0].opaque) order.push_back(it.renderer);
  // The props run near to far, 10 then 12; the ground layers follow by pattern.
  EXPECT_EQ(order, (std::vector<const MeshRenderer*>{plain, crate, paving, turf, land}));
}

TEST(Particles, BurstsLoopsAndTheStopActionBehave) {
  Runtime rt;
  GameObject* go = rt.CreateObject("boom");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->bursts = {{0.f, 30}, {0.5f, 10}};
  ps->duration = 1.f;
  ps->startLifetime = {0.3f};
  ps->stopAction = StopAction::Destroy;
  ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 30u);
  ps->Simulate(0.45f);  // t = 0.55: first burst dead, second fired
  EXPECT_EQ(ps->particleCount(), 10u);
  // Ten more steps reach t = 1.55, past the duration of 1 and past the second burst's end at 0.5 +
  // 0.3 = 0.8.
  for (int i = 0; i < 10; ++i) ps->Simulate(0.1f);
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->isPlaying());
  // The stop action's destruction is looked for after a runtime step; ps must not be used beyond
  // this point.
  rt.Step(1 / 60.f);
  EXPECT_EQ(rt.Find("boom"), nullptr);

  auto* loop = rt.CreateObject("loop")->AddComponent<ParticleSystem>();
  loop->looping = true;
  loop->duration = 0.5f;
  loop->bursts = {{0.f, 5}};
  // Particles outlive the 1.6 simulated seconds, so the cap alone limits the count: four bursts of
  // 5 would make 20.
  loop->startLifetime = {10.f};
  loop->maxParticles = 12;
  for (int i = 0; i < 16; ++i) loop->Simulate(0.1f);  // bursts at 0, 0.5, 1.0, 1.5: capped at 12
  EXPECT_EQ(loop->particleCount(), 12u);
  // Passing true removes the live particles at once, and the later Simulate shows that a stopped
  // system emits nothing even though it loops.
  loop->Stop(true);
  EXPECT_EQ(loop->particleCount(), 0u);
  loop->Simulate(1.f);
  EXPECT_EQ(loop->particleCount(), 0u);
}

TEST(Particles, RatesOverTimeAndDistanceAreSeededAndTrailsStayBounded) {
  Runtime rt;
  auto make = [&](uint64_t seed) {
    auto* ps = rt.CreateObject("p")->AddComponent<ParticleSystem>();
    ps->looping = true;
    ps->rateOverTime = 50;
    ps->startLifetime = {5.f};
    ps->seed = seed;
    ps->trails = true;
    ps->trailPoints = 4;
    return ps;
  };
  // The same seed and the same steps must give identical particles, hence the exact comparison of
  // positions below.
  auto* a = make(9);
  auto* b = make(9);
  for (int i = 0; i < 30; ++i) {
    a->Simulate(1 / 60.f);
    b->Simulate(1 / 60.f);
  }
  EXPECT_EQ(a->particleCount(), 25u);  // 50 per second for half a second
  for (size_t i = 0; i < a->particleCount(); ++i) {
    EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
    EXPECT_LE(a->particles()[i].trail.size(), 4u);
  }

  GameObject* runner = rt.CreateObject("runner");
  auto* trail = runner->AddComponent<ParticleSystem>();
  trail->looping = true;
  trail->rateOverDistance = 4;
  trail->startLifetime = {10.f};
  trail->Simulate(0.1f);
  trail->Simulate(0.1f);
  EXPECT_EQ(trail->particleCount(), 0u);  // standing still emits nothing
  // Moving 2.5 units at 4 particles per unit yields 10, whatever the length of the step.
  runner->transform().SetPosition({2.5f, 0, 0});
  trail->Simulate(0.1f);
  EXPECT_EQ(trail->particleCount(), 10u);
}

}  // namespace
