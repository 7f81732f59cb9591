#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/AssetPreload.h"
#include "app/GameStart.h"
#include "app/MatchRunner.h"
#include "app/Options.h"
#include "input/AutoPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputMap.h"
#include "engine/window/Platform.h"
#include "scenes/PlatformSystems.h"
#include "scenes/SceneRegistry.h"
#include "services/ServicesSystem.h"

namespace {

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& n : v) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "none" : s;
}

}  // namespace

namespace {
int Run(int argc, char** argv);
}

int main(int argc, char** argv) {
  int status = Run(argc, argv);  // the runtime and its window are gone by now
  SDL_Quit();
  return status;
}

namespace {
int Run(int argc, char** argv) {
  app::Options& options = app::Options::Registry();
  app::AddStandardOptions(options);
  app::AddGameStartOptions(options);
  app::AddMatchRunnerOptions(options);
  options.Add({"ads", "MODE", "ad network: local, nofill (never fills) or off", services::CheckAdsMode});
  options.Add({"offline", "", "the device reports no internet connection", nullptr});
  app::ParsedOptions opt;
  std::string error;
  std::string program = argc > 0 ? argv[0] : "blastara";
  if (!options.Parse(argc, argv, opt, &error)) {
    std::fprintf(stderr, "%s\n\n%s", error.c_str(), options.Usage(program).c_str());
    return 2;
  }
  if (opt.Has("help")) {
    std::fputs(options.Usage(program).c_str(), stdout);
    return 0;
  }

  engine::Paths::SetExecutablePath(program);
  if (opt.Has("data-dir")) engine::Paths::SetDataDir(opt.Get("data-dir"));
  app::PrepareMatchRunner(opt);

  engine::Runtime::Options ro;
  ro.seed = uint64_t(opt.GetInt("seed", int64_t(ro.seed)));
  engine::Runtime rt(ro);
  scenes::RegisterAll(rt);
  if (!app::PreloadOrExplain(rt, /*windowed=*/!opt.Has("headless"))) return 1;

  std::string scene = opt.Get("scene");
  auto names = rt.scenes().Names();
  if (!scene.empty() && !rt.scenes().Has(scene)) {
    std::fprintf(stderr, "unknown scene '%s' (registered: %s)\n", scene.c_str(), joined(names).c_str());
    return 2;
  }
  std::string startScene = app::ApplyGameStart(rt, opt);
  if (scene.empty()) scene = !startScene.empty() ? startScene : (names.empty() ? "" : names.front());

  const bool wantScreenshot = opt.Has("screenshot");
  bool headless = opt.Has("headless");
  engine::WindowSystem* window = nullptr;
  engine::InputMap map = engine::InputMap::LoadDefault();
  if (!headless) {
    std::string detail;
    engine::DisplayKind kind = engine::ProbeDisplay(&detail);
    if (kind == engine::DisplayKind::None) {
      std::printf("no display (%s): running headless\n", detail.c_str());
      headless = true;
    } else if (kind == engine::DisplayKind::Offscreen && !wantScreenshot) {
      std::printf("no visible display (SDL video driver '%s'): running headless\n", detail.c_str());
      headless = true;
    } else {
      engine::WindowOptions wo;
      wo.width = int(opt.GetInt("width", 1280));
      wo.height = int(opt.GetInt("height", 720));
      wo.fullscreen = opt.Has("fullscreen");
      wo.vsync = !opt.Has("no-vsync");
      std::unique_ptr<engine::Window> w;
      std::unique_ptr<engine::GLRenderer> r;
      if (!engine::OpenWindow(wo, w, r, &error)) {
        std::printf("%s: running headless\n", error.c_str());
        headless = true;
      } else {
        window = rt.AddSystem<engine::WindowSystem>(std::move(w), std::move(r), map);
      }
    }
  }
  engine::Application::isHeadless = headless;
  // The systems every runtime of the game gets, after its window (if any): input without a
  // window, services, the autoplayer, the platform systems.
  auto install = [&](engine::Runtime& r, bool withoutWindow) -> AutoPlayer* {
    if (withoutWindow) r.AddSystem<engine::HeadlessSystem>(map);
    services::Install(r, {opt.Get("ads"), opt.Has("offline"), /*interactive=*/!withoutWindow});
    AutoPlayer* ap = nullptr;
    if (opt.Has("autoplay")) ap = r.AddSystem<AutoPlayer>(std::stof(opt.Get("autoplay-skill", "0.5")), ro.seed);
    scenes::EnsurePlatformSystems(r);
    return ap;
  };
  AutoPlayer* autoplayer = install(rt, headless);
  if (app::WantsMatchRunner(opt)) {
    app::MatchWorldSetup fresh;
    if (headless) fresh = [&](engine::Runtime& r) { return install(r, true); };
    return app::RunMatches(rt, opt, autoplayer, fresh);
  }
  if (!scene.empty()) rt.scenes().LoadSceneNow(scene);

  const int target = engine::Application::targetFrameRate > 0 ? engine::Application::targetFrameRate : 60;
  const bool fixedStep = headless || opt.Has("frames");
  long long frames = opt.GetInt("frames", headless ? 600 : 0);
  const float fixedDt = 1.f / 60.f;
  using clock = std::chrono::steady_clock;
  auto last = clock::now();
  auto start = last;
  long long ran = 0;
  while (!engine::Application::quitRequested && (frames == 0 || ran < frames)) {
    if (window && wantScreenshot && frames > 0 && ran == frames - 1) window->RequestScreenshot(opt.Get("screenshot"));
    float dt = fixedDt;
    if (!fixedStep) {
      // Honour the target frame rate: sleep off what is left of this frame's share.
      int fps = engine::Application::targetFrameRate > 0 ? engine::Application::targetFrameRate : target;
      auto budget = std::chrono::duration<double>(1.0 / fps);
      auto now = clock::now();
      if (now - last < budget) std::this_thread::sleep_for(budget - (now - last));
      now = clock::now();
      dt = float(std::chrono::duration<double>(now - last).count());
      last = now;
    }
    rt.Step(dt);
    ++ran;
  }
  double wall = std::chrono::duration<double>(clock::now() - start).count();

  int status = 0;
  std::string backend = window ? "window (" + window->window().glVersion() + ")" : "headless";
  std::printf("ran %lld frames (%.2f s of game time, %.1f frames per second) of scene '%s' on %s; %zu objects\n", ran,
              rt.time().time, wall > 0 ? double(ran) / wall : 0.0, rt.scenes().activeSceneName().c_str(), backend.c_str(),
              rt.objectCount());
  if (wantScreenshot) {
    if (!window) {
      std::fprintf(stderr, "screenshot %s not written: it needs a window with OpenGL\n", opt.Get("screenshot").c_str());
      status = 1;
    } else if (window->screenshotsWritten() == 0) {
      std::fprintf(stderr, "screenshot %s not written%s%s\n", opt.Get("screenshot").c_str(),
                   window->screenshotError().empty() ? " (no frames ran)" : ": ",
                   window->screenshotError().c_str());
      status = 1;
    } else {
      std::printf("wrote screenshot %s\n", opt.Get("screenshot").c_str());
    }
  }
  return status;
}
}  // namespace
