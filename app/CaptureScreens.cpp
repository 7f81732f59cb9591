#include "app/CaptureScreens.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/GameStart.h"
#include "architecture/db/DBInt.h"
#include "bombs/ShootingGun.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "engine/window/Platform.h"
#include "frontend/PopupName.h"
#include "frontend/PopupsManager.h"
#include "input/AutoPlayer.h"
#include "match/GameManager.h"
#include "match/PauseHandler.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.f / 60.f;
constexpr int kSettleFrames = 40;  // past every pop-in and fade-in of a screen that just opened
constexpr uint64_t kMatchSeed = 7;
const char* const kPopupPrefix = "Popups/";

// The temporary profile, as a plain buffer: removed at exit, after the store has been closed.
char profileDir[512];
void RemoveProfile() {
  std::error_code ec;
  if (profileDir[0]) fs::remove_all(profileDir, ec);
}

// Popups that only make sense over a match open over the match scene; every other one opens over
// the menu. Where a popup opens is not which popups exist: that list comes from the registry.
const char* HostScene(const std::string& popup) {
  for (const char* inMatch : {"CountDown", "GamePlay", "Pause", "LevelEnd", "StingerInfoGraphic", "IceInfoGraphic"})
    if (popup == inMatch) return "Blastara";
  if (popup == "OnboardingEnd") return "BlastaraOnBoarding";
  return "MainMenu";
}

class Capture {
 public:
  Capture(engine::Runtime& rt, engine::WindowSystem& window, fs::path dir) : rt_(rt), window_(window), dir_(std::move(dir)) {}

  // Runs `frames` frames and writes the last one as <name>.png; false (named) when it was not written.
  bool Shoot(const std::string& name, int frames) {
    for (int i = 0; i < frames - 1; ++i) rt_.Step(kDt);
    return ShootNow(name);
  }
  bool ShootNow(const std::string& name) {
    const fs::path file = dir_ / (name + ".png");
    const int before = window_.screenshotsWritten();
    window_.RequestScreenshot(file);
    rt_.Step(kDt);
    if (window_.screenshotsWritten() == before) {
      Fail(name, "the picture was not written" + (window_.screenshotError().empty() ? "" : ": " + window_.screenshotError()));
      return false;
    }
    ++written_;
    std::printf("captured %s\n", file.string().c_str());
    return true;
  }
  void Fail(const std::string& name, const std::string& why) {
    ++failed_;
    std::fprintf(stderr, "capture of %s failed: %s\n", name.c_str(), why.c_str());
  }
  void Skip(const std::string& what, const std::string& why) { std::printf("skipped %s: %s\n", what.c_str(), why.c_str()); }

  // A fresh start of a scene, as if it were entered from the one before.
  bool Enter(const std::string& scene) {
    engine::Time::SetTimeScale(1);
    rt_.scenes().LoadSceneNow(scene);
    return rt_.scenes().activeSceneName() == scene;
  }

  // Runs one screen's capture: an exception names the screen and counts as a failure.
  void Guarded(const std::string& name, const std::function<void()>& f) {
    try {
      f();
    } catch (const std::exception& e) {
      Fail(name, e.what());
    }
  }

  int written() const { return written_; }
  int failed() const { return failed_; }
  engine::Runtime& rt() { return rt_; }

 private:
  engine::Runtime& rt_;
  engine::WindowSystem& window_;
  fs::path dir_;
  int written_ = 0, failed_ = 0;
};

void CaptureScenes(Capture& c) {
  for (int i = 0;; ++i) {
    const std::string name(LoadSceneText(LoadScene(i)));
    if (name.empty()) break;
    if (!c.rt().scenes().Has(name)) {
      c.Skip("scene " + name, "not registered in this build");
      continue;
    }
    c.Guarded(name, [&] {
      if (!c.Enter(name)) return c.Fail(name, "the scene did not load");
      c.Shoot(name, kSettleFrames);
      // A scene that moves on by itself (the splash) is captured as it showed.
      if (const auto& now = c.rt().scenes().activeSceneName(); now != name)
        std::printf("  (%s had moved on to %s by then)\n", name.c_str(), now.c_str());
    });
  }
}

bool OpenPopup(Capture& c, const std::string& name, const std::string& path) {
  const std::string host = c.rt().scenes().Has(HostScene(name)) ? HostScene(name) : "MainMenu";
  if (!c.rt().scenes().Has(host)) {
    c.Fail(name, "no scene to open it over (" + host + " is not registered)");
    return false;
  }
  if (!c.Enter(host)) {
    c.Fail(name, host + " did not load");
    return false;
  }
  c.rt().RunFrames(2, kDt);  // the scene hands its canvas to the popups manager when it starts
  engine::GameObject* popup = nullptr;
  if (auto named = ParsePopupName(name)) {
    if (PopupsManager* m = PopupsManager::Instance) popup = m->ShowPopup(*named);
  } else {
    engine::ui::Canvas* canvas = PopupsManager::Instance ? PopupsManager::Instance->canvas.get() : nullptr;
    popup = engine::Templates::Instantiate(path, canvas ? &canvas->transform() : nullptr);
  }
  if (!popup) {
    c.Fail(name, "the popup did not open");
    return false;
  }
  return true;
}

void CapturePopups(Capture& c) {
  std::vector<std::string> done;
  // The popups the game opens by name, in their order; then any other popup template.
  for (int i = 0;; ++i) {
    const std::string name(PopupNameText(PopupName(i)));
    if (name.empty()) break;
    const std::string path = kPopupPrefix + name;
    done.push_back(path);
    if (!engine::Templates::Has(path)) {
      c.Skip("popup " + name, "no template registered under " + path);
      continue;
    }
    // The menu is a scene and a popup: the popup's picture gets a name of its own.
    const std::string file = ParseLoadScene(name) ? name + "Popup" : name;
    c.Guarded(name, [&] {
      // The end popup of the onboarding's last level hands over to the result screen at once,
      // empty; after the level before it, it shows what the player sees: the praise and Continue.
      std::shared_ptr<BaseArchitecture::Variables::DBInt> level;
      int was = 0;
      if (name == "OnboardingEnd") {
        level = c.rt().assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/onBoardingLevel");
        was = level->GetValue();
        level->SetValue(2);
      }
      if (OpenPopup(c, name, path)) {
        c.Shoot(file, kSettleFrames);
        // The pause popup's second face: the question before leaving the match.
        if (name == "Pause")
          if (auto* pause = c.rt().FindObjectOfType<PauseHandler>()) {
            pause->ShowConfirmPopUp();
            c.Shoot("Pause-Confirmation", kSettleFrames);
          }
      }
      if (level) level->SetValue(was);
    });
  }
  for (const std::string& path : engine::Templates::List(kPopupPrefix)) {
    const std::string name = path.substr(std::strlen(kPopupPrefix));
    if (name.find('/') != std::string::npos || std::find(done.begin(), done.end(), path) != done.end()) continue;
    c.Guarded(name, [&] {
      if (OpenPopup(c, name, path)) c.Shoot(name, kSettleFrames);
    });
  }
}

bool AnyExplosion(engine::Runtime& rt) {
  for (const char* fx : {"Explosion", "FrostBurst", "StingerBlast"})
    if (rt.Find(fx)) return true;
  return false;
}

// A match at a fixed seed, with the computer playing the human: the countdown and its end, the
// first explosion, the first statue shot and the end.
void CaptureMatch(Capture& c, AutoPlayer* autoplayer) {
  engine::Runtime& rt = c.rt();
  if (!rt.scenes().Has("Blastara")) return c.Skip("the match moments", "the match scene is not registered");
  c.Guarded("Match", [&] {
    // A first-time profile would play the onboarding, where the human only joins once it is done.
    if (!OnboardingDone(rt)) MarkOnboardingDone(rt);
    if (!autoplayer) autoplayer = rt.AddSystem<AutoPlayer>(0.6f, kMatchSeed);
    autoplayer->Reseed(kMatchSeed * 7919 + 1);
    rt.random().Seed(kMatchSeed);
    if (!c.Enter("Blastara")) return c.Fail("Match", "the match scene did not load");
    c.Shoot("Match-Countdown", 60);
    c.Shoot("Match-CountdownEnd", 120);  // its last second, framed on the player
    bool explosion = false, shot = false;
    auto ended = [&] {
      GameManager* gm = GameManager::Instance.get();
      return gm && gm->HasGameEnded();
    };
    const double start = rt.time().time, limit = 240;
    while (!ended() && rt.time().time - start < limit && !(explosion && shot)) {
      if (!explosion && AnyExplosion(rt)) {
        rt.RunFrames(4, kDt);  // the fireball at its fullest
        c.ShootNow("Match-Explosion");
        explosion = true;
        continue;
      }
      if (!shot && rt.FindObjectOfType<Bullet>()) {
        rt.RunFrames(8, kDt);  // the shot on its way
        c.ShootNow("Match-StatueFiring");
        shot = true;
        continue;
      }
      rt.Step(kDt);
    }
    if (!explosion) std::printf("note: no explosion in the match at seed %llu; Match-Explosion not written\n", (unsigned long long)kMatchSeed);
    if (!shot) std::printf("note: no statue fired in the match at seed %llu; Match-StatueFiring not written\n", (unsigned long long)kMatchSeed);
    while (!ended() && rt.time().time - start < limit) rt.Step(kDt);
    if (!ended()) return c.Fail("Match-End", "the match had not ended after " + std::to_string(int(limit)) + " s");
    c.Shoot("Match-End", 30);
  });
}

}  // namespace

void AddCaptureScreensOptions(Options& o) {
  o.Add({"capture-screens", "DIR",
         "write every scene and popup, and moments of a match, as DIR/<name>.png at --width x --height, on a fresh "
         "temporary profile, then exit",
         nullptr});
}

bool WantsCaptureScreens(const ParsedOptions& opt) { return opt.Has("capture-screens"); }

void PrepareCaptureScreens(const ParsedOptions& opt) {
  if (!WantsCaptureScreens(opt)) return;
  std::string tmpl = (fs::temp_directory_path() / "blastara-capture-XXXXXX").string();
  if (tmpl.size() >= sizeof profileDir) return;
  std::memcpy(profileDir, tmpl.c_str(), tmpl.size() + 1);
  if (!mkdtemp(profileDir)) {
    profileDir[0] = 0;
    return;
  }
  engine::Paths::SetDataDir(profileDir);
  std::atexit(RemoveProfile);
  std::printf("capturing on a fresh profile in %s (removed at exit)%s\n", profileDir,
              opt.Has("data-dir") ? "; --data-dir is not used" : "");
}

int RunCaptureScreens(engine::Runtime& rt, engine::WindowSystem* window, AutoPlayer* autoplayer,
                      const ParsedOptions& opt) {
  const fs::path dir = opt.Get("capture-screens");
  if (!profileDir[0]) {
    std::fprintf(stderr, "capture: no temporary profile could be made; nothing was captured\n");
    return 1;
  }
  if (!window) {
    std::fprintf(stderr, "capture: pictures need a window with OpenGL (not --headless)\n");
    return 1;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    std::fprintf(stderr, "capture: cannot make the folder %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }
  Capture c(rt, *window, dir);
  CaptureScenes(c);
  CapturePopups(c);
  CaptureMatch(c, autoplayer);
  std::printf("captured %d screens into %s", c.written(), dir.string().c_str());
  if (c.failed()) std::printf("; %d failed", c.failed());
  std::printf("\n");
  return c.failed() ? 1 : 0;
}

}  // namespace app
