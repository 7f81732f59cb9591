// Rendering cost for an arena-sized scene: ~100 lit objects over a ground plane, a shadowing sun
// and 500 live particles. BM_RenderPrepare is our own CPU work per frame (no GL); BM_RenderFrame
// is a whole frame through the GL renderer at 1280x720 (glFinish included), so its rate is the
// frames per second on this machine's GL (llvmpipe without a GPU); LP_NUM_THREADS sets its threads.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/FramePrep.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/window/Platform.h"

using namespace engine;

namespace {

void BuildArena(Runtime& rt) {
  GameObject* sun = rt.CreateObject("sun");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();
  rt.CreateObject("ground")->AddComponent<MeshRenderer>(MeshShape::Plane(60, 60))->castShadows = false;
  for (int i = 0; i < 100; ++i) {
    GameObject* go = rt.CreateObject("prop");
    float a = float(i) * 2.39996f, r = 2.f + float(i % 12) * 1.6f;
    go->transform().SetPosition({std::cos(a) * r, 0.6f, std::sin(a) * r});
    MeshShape s = i % 4 == 0   ? MeshShape::Sphere(0.6f)
                  : i % 4 == 1 ? MeshShape::Capsule(0.4f, 1.6f)
                  : i % 4 == 2 ? MeshShape::Cylinder(0.4f, 1.2f)
                               : MeshShape::Box(Vec3(1.1f));
    auto* mr = go->AddComponent<MeshRenderer>(s);
    mr->material.color = {0.3f + 0.007f * i, 0.5f, 0.8f - 0.006f * i};
  }
  for (int i = 0; i < 5; ++i) {
    GameObject* go = rt.CreateObject("fx");
    go->transform().SetPosition({float(i) * 4.f - 8.f, 1.f, 0});
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->looping = true;
    ps->rateOverTime = 100;
    ps->startLifetime = {1.f};
    ps->startSize = {0.3f};
    ps->maxParticles = 100;
    ps->seed = uint64_t(i + 1);
  }
  GameObject* cam = rt.CreateObject("cam");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 14, -22});
  cam->transform().LookAt({0, 0, 0});
  cam->AddComponent<Camera>();
  rt.RunFrames(90);  // particles up to their steady count
}

void BM_RenderPrepare(benchmark::State& state) {
  Input::Get().SetScreenSize({1280, 720});
  Runtime rt;
  BuildArena(rt);
  render::FrameLists lists;
  for (auto _ : state) {
    render::PrepareFrame(rt, {1280, 720}, lists);
    benchmark::DoNotOptimize(lists.meshCount);
  }
  state.counters["meshes"] = lists.meshCount;
  state.counters["particles"] = lists.particleCount;
  state.counters["shadowCasters"] = lists.passes.empty() ? 0 : double(lists.passes[0].shadow.casters.size());
}
BENCHMARK(BM_RenderPrepare)->Unit(benchmark::kMillisecond);

void BM_RenderFrame(benchmark::State& state) {
  WindowOptions o;
  o.vsync = false;
  std::unique_ptr<Window> w;
  std::unique_ptr<GLRenderer> r;
  std::string err;
  if (!OpenWindow(o, w, r, &err)) {
    state.SkipWithError(("no OpenGL: " + err).c_str());
    return;
  }
  Runtime rt;
  auto* ws = rt.AddSystem<WindowSystem>(std::move(w), std::move(r), InputMap{});
  BuildArena(rt);
  // Variants show where the time goes: 1 = no shadows, 2 = no particles; 3 and 4 draw the world
  // at 0.7 and 0.5 of the window's size (the interface stays at full size).
  const float scale = state.range(0) == 3 ? 0.7f : state.range(0) == 4 ? 0.5f : 1.f;
  ws->renderer().SetRenderScale(scale);
  if (state.range(0) == 1)
    for (auto* l : Light::All()) l->shadows = LightShadows::None;
  if (state.range(0) == 2)
    for (auto* p : ParticleSystem::All()) p->Stop(true);
  double prepare = 0, submit = 0;
  for (auto _ : state) {
    rt.Step(1.f / 60.f);  // simulation, render, present
    glFinish();
    prepare += ws->renderer().stats().prepareMs;
    submit += ws->renderer().stats().submitMs;
  }
  auto& st = ws->renderer().stats();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["prepare_ms"] = prepare / double(state.iterations());
  state.counters["submit_ms"] = submit / double(state.iterations());
  state.counters["drawCalls"] = st.drawCalls;
  state.counters["render_scale"] = scale;
  state.counters["particles"] = st.particles;
  state.SetLabel(ws->window().glVersion());
}
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
