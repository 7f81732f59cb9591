/*
 * Decides the 3D view's scale and hands it to the renderer each frame. RenderScaleSetting resolves
 * the sources in order of priority, RenderScaleProbe turns frame times into a percentage, and
 * RenderScaleSystem feeds the probe during a match and stores its result. The file-level gOverride
 * and gProbe link them: the system publishes its probe through gProbe, and Effective reads the
 * trial scale from it.
 */
#include "frontend/RenderScaleSetting.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/window/Platform.h"
#include "preferences/PreferenceHandler.h"

namespace {
float gOverride = 0;  // 0: none
// Not owned: it points into a RenderScaleSystem, which must clear it before it goes away.
const RenderScaleProbe* gProbe = nullptr;  // the probe choosing the scale now, if any
constexpr const char* kMatchScene = "Blastara";
}  // namespace

RenderScaleChoice RenderScaleSetting::Current() { return RenderScaleChoice(Preference.Get()); }

void RenderScaleSetting::Choose(RenderScaleChoice choice) {
  Preference.Set(int(choice));
  if (!PreferenceHandler::SavePrefs())
    engine::Log::Warning("[Settings] the 3D detail choice holds for this run; saving it failed and is retried");
}

void RenderScaleSetting::Override(float scale) {
  gOverride = std::clamp(scale, engine::GLRenderer::kMinRenderScale, 1.f);
}
void RenderScaleSetting::ClearOverride() { gOverride = 0; }
bool RenderScaleSetting::overridden() { return gOverride > 0; }

// The first source that applies wins: the run's override, an explicit choice, the running probe's
// trial scale, the stored measurement, then full size.
float RenderScaleSetting::Effective() {
  if (gOverride > 0) return gOverride;
  // The enum's number is the percentage itself, so High (85) gives 0.85.
  if (RenderScaleChoice c = Current(); c != RenderScaleChoice::Auto) return float(int(c)) / 100.f;
  if (gProbe && !gProbe->done()) return gProbe->scale();
  int m = Measured.Get();
  return m > 0 ? float(m) / 100.f : 1.f;
}

std::string RenderScaleSetting::Caption(RenderScaleChoice choice) {
  return choice == RenderScaleChoice::Auto ? "AUTO" : fmt::format("{}%", int(choice));
}

std::string RenderScaleSetting::Note(RenderScaleChoice choice) {
  if (gOverride > 0) return fmt::format("Set for this run: {:.0f}% of the screen's pixels", gOverride * 100.f);
  if (choice != RenderScaleChoice::Auto) return fmt::format("The 3D view at {}% of the screen's pixels", int(choice));
  if (int m = Measured.Get(); m > 0) return fmt::format("Measured on this device: {}%", m);
  return "Measured during your first match";
}

bool RenderScaleProbe::Feed(double frameMs) {
  if (done_) return false;
  if (seen_++ < kWarmupFrames) return false;
  // The countdown's time is not reset between the two passes, so the second pass repeats the
  // warm-up but not this wait.
  if (countdownMs_ < kCountdownMs) {
    countdownMs_ += frameMs;
    return false;
  }
  samples_.push_back(frameMs);
  if (int(samples_.size()) < kSampleFrames) return false;
  auto mid = samples_.begin() + samples_.size() / 2;
  // Only the middle value is needed, index 30 of the 60 samples, so a partial sort will do. A
  // median keeps a few long frames from swaying the result.
  std::nth_element(samples_.begin(), mid, samples_.end());
  const double median = *mid;
  samples_.clear();
  seen_ = 0;
  if (percent_ == 100) {
    fullMs_ = median;
    if (median <= kBudgetMs) {
      done_ = true;
      return true;
    }
    // Full size is over budget, so scale() now reports the second percentage and the next pass
    // measures the match at it.
    percent_ = kSecondPercent;
    return false;
  }
  percent_ = Choose(fullMs_, median);
  done_ = true;
  return true;
}

// percent_ and fullMs_ are kept, so a finished full-size pass still counts after a scene change.
void RenderScaleProbe::Restart() {
  seen_ = 0;
  countdownMs_ = 0;
  samples_.clear();
}

// Solves time = fixed + perPixel * scale² from the two medians. For 25 ms at full size and 16 ms
// at 70 %, s2 is 0.49, perPixel 9 / 0.51 = 17.65 and fixed 7.35. Then 85 % predicts 20.1 ms, over
// the 16.67 budget, and 70 % predicts 16.0, so the answer is 70.
int RenderScaleProbe::Choose(double fullMs, double secondMs) {
  if (fullMs <= kBudgetMs) return 100;
  const double s2 = double(kSecondPercent) * kSecondPercent / 1e4;
  const double perPixel = (fullMs - secondMs) / (1.0 - s2);  // the cost of the whole screen's pixels
  if (!(perPixel > 0)) return secondMs <= kBudgetMs ? kSecondPercent : 50;  // noise: trust the direct figure
  const double fixed = fullMs - perPixel;
  auto at = [&](int p) { return fixed + perPixel * (p * p / 1e4); };
  for (int p : {85, 70, 60})
    if (at(p) <= kBudgetMs) return p;
  // Softer than the settings go, only to keep the match playable.
  return at(50) <= kPlayableMs ? 50 : 40;
}

RenderScaleSystem::~RenderScaleSystem() {
  // The check leaves the pointer alone when another system's probe is the one published.
  if (gProbe == &probe_) gProbe = nullptr;
}

bool RenderScaleSystem::probing() { return gProbe && !gProbe->done(); }

void RenderScaleSystem::OnSceneLoaded() { probe_.Restart(); }

void RenderScaleSystem::BeginFrame() {
  engine::Runtime& rt = engine::Runtime::Current();
  auto* window = rt.GetSystem<engine::WindowSystem>();
  if (!window) return;
  if (probing_) {
    // An explicit choice, or a measurement made meanwhile, ends it.
    if (RenderScaleSetting::overridden() || RenderScaleSetting::Current() != RenderScaleChoice::Auto ||
        RenderScaleSetting::Measured.Get() != 0) {
      probing_ = false;
      if (gProbe == &probe_) gProbe = nullptr;
    } else {
      gProbe = &probe_;
      // The last frame's time, drawn at the scale given the frame before it; paused frames
      // (nothing moves) are not what a match costs.
      if (rt.scenes().activeSceneName() == kMatchScene && engine::Time::timeScale() > 0 &&
          window->lastFrameBusyMs() > 0 && probe_.Feed(window->lastFrameBusyMs())) {
        RenderScaleSetting::Measured.Set(probe_.result());
        if (!PreferenceHandler::SavePrefs())
          engine::Log::Warning("[Settings] the measured 3D detail holds for this run; saving it failed and is retried");
        engine::Log::Infof("[Settings] 3D detail measured: {}% of the screen's pixels", probe_.result());
        probing_ = false;
        gProbe = nullptr;
      }
    }
  }
  // Outside the probing branch on purpose: a changed choice or override must reach the renderer
  // whether or not a probe is running.
  window->renderer().SetRenderScale(RenderScaleSetting::Effective());
}
