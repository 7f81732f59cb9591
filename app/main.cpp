#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/AssetPreload.h"
#include "app/CaptureScreens.h"
#include "app/GameStart.h"
#include "app/MatchRunner.h"
#ifdef __EMSCRIPTEN__
#include "app/WebBridge.h"
#endif
#include "app/Options.h"
#include "debugview/DebugOverlay.h"
#include "input/AutoPlayer.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/ProcessMemory.h"
#include "engine/core/Runtime.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/InputMap.h"
#include "engine/storage/Prefs.h"
#include "engine/window/FramePacer.h"
#include "engine/window/Platform.h"
#include "frontend/FrameRateCap.h"
#include "frontend/PopupName.h"
#include "frontend/PopupsManager.h"
#include "frontend/RenderScaleSetting.h"
#include "frontend/TextSizeSetting.h"
#include "match/CameraSettingsPanel.h"
#include "match/TuningPanel.h"
#include "scenes/PlatformSystems.h"
#include "scenes/SceneRegistry.h"
#include "services/ServicesSystem.h"
#if defined(__EMSCRIPTEN__)
#include "engine/storage/WebFs.h"
#include "engine/window/WebMainLoop.h"
#endif

namespace {

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (auto& n : v) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? "none" : s;
}

// Why nothing can be shown here, found before anything is opened or read; empty when there is a
// display (or the offscreen driver and a screenshot to take with it).
std::string WhyNoDisplay(const app::ParsedOptions& opt) {
  std::string detail;
  switch (engine::ProbeDisplay(&detail)) {
    case engine::DisplayKind::None:
      return "no display was found (" + detail + ")";
    case engine::DisplayKind::Offscreen:
      if (opt.Has("screenshot") || opt.Has("capture-screens")) return "";  // pictures without a screen: what the offscreen driver is for
      if (!std::getenv("SDL_VIDEODRIVER")) return "no display was found (DISPLAY and WAYLAND_DISPLAY are not set)";
      return "SDL's video driver '" + detail + "' shows nothing on a screen";
    case engine::DisplayKind::Visible:
      break;
  }
  return "";
}

// Opens the game's window and adds its system; empty on success, else why it could not open.
std::string OpenWindowOrSayWhyNot(engine::Runtime& rt, const app::ParsedOptions& opt, const engine::InputMap& map,
                                  engine::WindowSystem*& window) {
  engine::WindowOptions wo;
  wo.width = int(opt.GetInt("width", 1280));
  wo.height = int(opt.GetInt("height", 720));
  wo.fullscreen = opt.Has("fullscreen");
  wo.vsync = !opt.Has("no-vsync");
  // A view drawn below full size goes through the renderer's target, with its own depth buffer.
  // Chosen once: a scale changed later in the run still draws right either way.
  wo.depth = RenderScaleSetting::Effective() >= 1.f;
  std::unique_ptr<engine::Window> w;
  std::unique_ptr<engine::GLRenderer> r;
  std::string error;
  if (!engine::OpenWindow(wo, w, r, &error)) return "the window could not open: " + error;
  window = rt.AddSystem<engine::WindowSystem>(std::move(w), std::move(r), map);
  return "";
}

std::string NothingToShow(const std::string& why) {
  return "The game cannot show anything here: " + why +
         ".\nTo play it without a display, let the computer play simulated matches instead, for example:\n"
         "  --headless --autoplay --matches 10 --seed 1    ten matches, each reported\n"
         "  --headless --autoplay --balance 5              the top-3 rate at every level\n";
}

}  // namespace

namespace {
int Run(int argc, char** argv, std::optional<engine::Runtime>& runtime);
#if defined(__EMSCRIPTEN__)
int RunInBrowserFrames(engine::Runtime& rt, const app::ParsedOptions& opt, engine::WindowSystem* window,
                       long long frames, bool fixedStep, int target, std::optional<engine::Runtime>& runtime);
#endif

// --memory-report: the heap is read after the last frame, the peak once everything is gone.
bool g_memoryReport = false;
double g_heapAfterLastFrameMB = -1;

// The process's tear-down, run here in this order rather than left to static destructors, whose
// order nobody chose (start-up's in reverse; the frame order is written at Runtime::Step):
//   1. scenes and their components: every object, persistent ones too, is disabled, then
//      destroyed, then freed (Runtime::DestroyAllObjects)
//   2. services: the ad network, the analytics log (flushed), then the preference store
//      (flushed and closed), so whatever the components saved on the way out is kept
//   3. UI and the other platform systems, newest first (Runtime::RemoveSystems)
//   4. the window, its renderer and GL context: the first system installed, so the last to go
//   5. libraries: the ImGui context, SDL
// Static objects hold nothing by then, so their destructors have no work left.
void TearDown(std::optional<engine::Runtime>& runtime) {
  if (runtime) runtime->DestroyAllObjects();
  services::Shutdown();
  engine::Prefs::Close();
  if (runtime) runtime->RemoveSystems();
  runtime.reset();
  engine::imgui::Shutdown();
  SDL_Quit();
}
}  // namespace

int main(int argc, char** argv) {
#if defined(__EMSCRIPTEN__)
  // The browser's frames run on after main has returned: they need the runtime still.
  static std::optional<engine::Runtime> runtime;
  int status = Run(argc, argv, runtime);
  if (engine::web::FramesRunning()) return status;  // the last frame tears down
#else
#if defined(__GLIBC__)
  // A fixed trim threshold hands freed heap back as it goes. Left dynamic, glibc raises it each time
  // a large block is freed (the GL driver's shader compiles free many) and keeps megabytes idle.
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
  std::optional<engine::Runtime> runtime;
  int status = Run(argc, argv, runtime);
#endif
  TearDown(runtime);
  if (g_memoryReport) {
    std::printf("memory: peak resident %.1f MB", engine::memory::PeakResidentMB());
    if (g_heapAfterLastFrameMB >= 0) std::printf(", heap %.1f MB after the last frame", g_heapAfterLastFrameMB);
    std::printf("\n");
    std::fflush(stdout);
  }
  return status;
}

namespace {
int Run(int argc, char** argv, std::optional<engine::Runtime>& runtime) {
  app::Options& options = app::Options::Registry();
  app::AddStandardOptions(options);
  app::AddGameStartOptions(options);
  app::AddMatchRunnerOptions(options);
  app::AddCaptureScreensOptions(options);
  options.Add({"ads", "MODE", "ad network: local, nofill (never fills) or off", services::CheckAdsMode});
  options.Add({"offline", "", "the device reports no internet connection", nullptr});
  options.Add({"popup", "NAME", "open the named popup (Settings, Pause, ...) once the start scene is up",
               [](const std::string& v) -> std::string { return ParsePopupName(v) ? "" : "is not the name of a popup"; }});
  options.Add({"text-size", "SIZE", "text size for this run, normal or large (the settings popup stores one)",
               [](const std::string& v) -> std::string { return v == "normal" || v == "large" ? "" : "must be normal or large"; }});
  options.Add({"tuning", "", "open the testers' tuning and camera panels when a match starts (F2, F4)", nullptr});
  options.Add({"overlay", "", "show the debug overlay from the start (F3 cycles: panel, world view, off)", nullptr});
  options.Add({"overlay-world", "", "show the debug overlay with its world view from the start", nullptr});
  app::ParsedOptions opt;
  std::string error;
  std::string program = argc > 0 ? argv[0] : "blastara";
  if (!options.Parse(argc, argv, opt, &error)) {
    std::fprintf(stderr, "%s\n\n%s", error.c_str(), options.Usage(program).c_str());
    return 2;
  }
  engine::Paths::SetExecutablePath(program);
  if (opt.Has("data-dir")) engine::Paths::SetDataDir(opt.Get("data-dir"));
  if (opt.Has("help")) {
    std::fputs((options.Usage(program) + app::FilesAndEnvironmentHelp()).c_str(), stdout);
    return 0;
  }
  if (engine::LogLevel level; engine::Log::LevelFromName(opt.Get("log-level"), level))
    engine::Log::SetConsoleLevel(level);
  g_memoryReport = opt.Has("memory-report");
  app::PrepareMatchRunner(opt);
  app::PrepareCaptureScreens(opt);
  // Settled before the player's files are read: a run that cannot show anything touches none.
  bool headless = opt.Has("headless");
  auto cannotShow = [&](const std::string& why) {
    // A simulation's report needs no screen; anything else was meant to be seen.
    if (!app::WantsMatchRunner(opt)) {
      std::fputs(NothingToShow(why).c_str(), stderr);
      return true;
    }
    std::printf("%s: simulating headless\n", why.c_str());
    headless = true;
    return false;
  };
  if (!headless)
    if (std::string why = WhyNoDisplay(opt); !why.empty() && cannotShow(why)) return 1;

  engine::Runtime::Options ro;
  ro.seed = uint64_t(opt.GetInt("seed", int64_t(ro.seed)));
  engine::Runtime& rt = runtime.emplace(ro);
  scenes::RegisterAll(rt);
#ifdef __EMSCRIPTEN__
  app::InstallWebBridge(rt);
#endif
  if (!app::PreloadOrExplain(rt, /*windowed=*/!headless)) return 1;
  MechanicsAdjuster::openAtStart = Settings::openAtStart = opt.Has("tuning");
  // The player's display choices, from the store that is open now.
  FrameRateCap::ApplyStored();
  TextSizeSetting::ApplyStored();
  if (opt.Has("text-size"))
    TextSizeSetting::Apply(opt.Get("text-size") == "large" ? TextSizeChoice::Large : TextSizeChoice::Normal);
  if (opt.Has("render-scale")) RenderScaleSetting::Override(float(opt.GetNumber("render-scale", 1)));

  std::string scene = opt.Get("scene");
  auto names = rt.scenes().Names();
  if (!scene.empty() && !rt.scenes().Has(scene)) {
    std::fprintf(stderr, "unknown scene '%s' (registered: %s)\n", scene.c_str(), joined(names).c_str());
    return 2;
  }
  std::string startScene = app::ApplyGameStart(rt, opt);
  if (scene.empty()) scene = !startScene.empty() ? startScene : (names.empty() ? "" : names.front());

  const bool wantScreenshot = opt.Has("screenshot");
  engine::WindowSystem* window = nullptr;
  engine::InputMap map = engine::InputMap::LoadDefault();
  if (!headless)
    if (std::string why = OpenWindowOrSayWhyNot(rt, opt, map, window); !why.empty() && cannotShow(why)) return 1;
  // Measured only in a game running in real time: fixed-step runs and pictures stay repeatable.
  if (window) rt.AddSystem<RenderScaleSystem>(/*probe=*/!opt.Has("frames") && !app::WantsCaptureScreens(opt));
  engine::Application::isHeadless = headless;
  // The systems every runtime of the game gets, after its window (if any): input without a
  // window, services, the autoplayer, the platform systems.
  auto install = [&](engine::Runtime& r, bool withoutWindow) -> AutoPlayer* {
    if (withoutWindow) r.AddSystem<engine::HeadlessSystem>(map);
    services::Install(r, {opt.Get("ads"), opt.Has("offline"), /*interactive=*/!withoutWindow});
    AutoPlayer* ap = nullptr;
    if (opt.Has("autoplay")) ap = r.AddSystem<AutoPlayer>(float(opt.GetNumber("autoplay-skill", 0.5)), ro.seed);
    scenes::EnsurePlatformSystems(r);
    return ap;
  };
  AutoPlayer* autoplayer = install(rt, headless);
  if (app::WantsMatchRunner(opt)) {
    app::MatchWorldSetup fresh;
    if (headless) fresh = [&](engine::Runtime& r) { return install(r, true); };
    return app::RunMatches(rt, opt, autoplayer, fresh);
  }
  if (app::WantsCaptureScreens(opt)) return app::RunCaptureScreens(rt, window, autoplayer, opt);
  // Installed last, so it sees the key after the window read it; without a window nobody sees it.
  if (window)
    rt.AddSystem<debugview::DebugOverlay>(rt, opt.Has("overlay-world") ? debugview::OverlayMode::World
                                              : opt.Has("overlay")     ? debugview::OverlayMode::Panel
                                                                       : debugview::OverlayMode::Off);
  else if (opt.Has("overlay") || opt.Has("overlay-world"))
    std::fprintf(stderr, "--overlay is drawn in a window; there is none in this run\n");
  if (!scene.empty()) rt.scenes().LoadSceneNow(scene);

  const int target = engine::Application::targetFrameRate > 0 ? engine::Application::targetFrameRate : 60;
  const bool fixedStep = headless || opt.Has("frames");
  long long frames = opt.GetInt("frames", headless ? 600 : 0);
#if defined(__EMSCRIPTEN__)
  if (window) return RunInBrowserFrames(rt, opt, window, frames, fixedStep, target, runtime);
#endif
  const float fixedDt = 1.f / 60.f;
  using clock = std::chrono::steady_clock;
  auto start = clock::now();
  engine::FramePacer pacer = engine::FramePacer::Realtime();
  long long ran = 0;
  while (!engine::Application::quitRequested && (frames == 0 || ran < frames)) {
    if (window && wantScreenshot && frames > 0 && ran == frames - 1) window->RequestScreenshot(opt.Get("screenshot"));
    float dt = fixedDt;
    if (!fixedStep) {
      // Honour the target frame rate, or the player's limit when one is set.
      int fps = engine::FramePacer::Effective(engine::Application::targetFrameRate > 0 ? engine::Application::targetFrameRate
                                                                                       : target);
      if (double waited = pacer.Wait(fps); waited > 0) dt = float(waited);
    }
    rt.Step(dt);
    ++ran;
    // After the scene's first frame, so the popup lies over what the scene opens itself.
    if (ran == 1 && opt.Has("popup"))
      if (auto* popups = PopupsManager::Instance) popups->ShowPopup(*ParsePopupName(opt.Get("popup")));
  }
  double wall = std::chrono::duration<double>(clock::now() - start).count();
  if (g_memoryReport) g_heapAfterLastFrameMB = engine::memory::HeapInUseMB();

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

#if defined(__EMSCRIPTEN__)
// The frame loop above, called by the browser once per frame after main has returned (a loop
// that never returned would freeze the page). What the frames use lives here, not on the stack;
// the last one prints the report and tears the process down as main would have.
int RunInBrowserFrames(engine::Runtime& rt, const app::ParsedOptions& opt, engine::WindowSystem* window,
                       long long frames, bool fixedStep, int target, std::optional<engine::Runtime>& runtime) {
  struct Loop {
    engine::Runtime* rt;
    app::ParsedOptions opt;
    engine::WindowSystem* window;
    long long frames, ran = 0;
    bool fixedStep;
    int target;
    std::optional<engine::Runtime>* runtime;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  };
  auto loop = std::make_shared<Loop>(Loop{&rt, opt, window, frames, 0, fixedStep, target, &runtime});
  engine::webfs::SaveWhenPageHidden();
  engine::web::RunFrames(
      [loop] {
        Loop& l = *loop;
        if (engine::Application::quitRequested || (l.frames != 0 && l.ran >= l.frames)) return false;
        float dt = 1.f / 60.f;
        if (!l.fixedStep) {
          int fps = engine::FramePacer::Effective(engine::Application::targetFrameRate > 0
                                                      ? engine::Application::targetFrameRate
                                                      : l.target);
          double due = engine::web::FrameDue(fps);
          if (due < 0) return true;  // early: the player's limit leaves this frame out
          if (due > 0) dt = float(due);
        }
        if (l.opt.Has("screenshot") && l.frames > 0 && l.ran == l.frames - 1)
          l.window->RequestScreenshot(l.opt.Get("screenshot"));
        l.rt->Step(dt);
        ++l.ran;
        if (l.ran == 1 && l.opt.Has("popup"))
          if (auto* popups = PopupsManager::Instance) popups->ShowPopup(*ParsePopupName(l.opt.Get("popup")));
        return true;
      },
      [loop] {
        Loop& l = *loop;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - l.start).count();
        std::printf("ran %lld frames (%.2f s of game time, %.1f frames per second) of scene '%s' on window (%s); %zu objects\n",
                    l.ran, l.rt->time().time, wall > 0 ? double(l.ran) / wall : 0.0,
                    l.rt->scenes().activeSceneName().c_str(), l.window->window().glVersion().c_str(), l.rt->objectCount());
        int status = 0;
        if (l.opt.Has("screenshot") && l.window->screenshotsWritten() == 0) {
          std::fprintf(stderr, "screenshot %s not written: %s\n", l.opt.Get("screenshot").c_str(),
                       l.window->screenshotError().empty() ? "no frames ran" : l.window->screenshotError().c_str());
          status = 1;
        }
        TearDown(*l.runtime);
        return status;
      });
  return 0;
}
#endif
}  // namespace
