#pragma once
#include <string>
#include <vector>

#include "engine/core/System.h"
#include "preferences/ChoicePreference.h"

// How many of the screen's pixels the 3D view is drawn at (the interface is always sharp): kept
// in the preference "RenderScale" as a percentage, 0 for automatic. Automatic uses what the
// first match measured on this device, kept in "RenderScaleMeasured" so it is measured once.
enum class RenderScaleChoice { Auto = 0, Full = 100, High = 85, Medium = 70, Low = 50 };

class RenderScaleSetting {
 public:
  static constexpr ChoicePreference Preference{"RenderScale", 0, {0, 100, 85, 70, 50}};
  static constexpr ChoicePreference Measured{"RenderScaleMeasured", 0, {0, 100, 85, 70, 60, 50, 40}};
  static constexpr RenderScaleChoice kChoices[] = {RenderScaleChoice::Auto, RenderScaleChoice::Full,
                                                   RenderScaleChoice::High, RenderScaleChoice::Medium,
                                                   RenderScaleChoice::Low};

  static RenderScaleChoice Current();
  // Stores the choice (flushed); it takes effect on the next frame.
  static void Choose(RenderScaleChoice choice);
  // For this run only, over any stored choice (a command-line scale, 0.25 to 1).
  static void Override(float scale);
  static void ClearOverride();
  static bool overridden();
  // The scale the next frame draws at.
  static float Effective();
  // "AUTO", "100%", ...; and the line that says what the choice means now.
  static std::string Caption(RenderScaleChoice choice);
  static std::string Note(RenderScaleChoice choice);
};

// Measures the match's frame time at full size and at one smaller scale, and picks the largest
// scale that keeps a frame within budget, fitting time = fixed + per-pixel * scale². Where none
// does, 50 %, or 40 % where even 50 % would fall under 30 fps.
class RenderScaleProbe {
 public:
  static constexpr int kWarmupFrames = 30, kSampleFrames = 60;
  // Then, once a match, the countdown: the bots stand and nothing explodes, so it draws
  // faster than play does.
  static constexpr double kCountdownMs = 4000;
  // A whole 60 fps frame: the fit is of medians, so a budget above it settles below 60.
  static constexpr double kBudgetMs = 1000.0 / 60;
  static constexpr double kPlayableMs = 1000.0 / 30;
  static constexpr int kSecondPercent = 70;

  float scale() const { return float(percent_) / 100.f; }
  bool done() const { return done_; }
  int result() const { return done_ ? percent_ : 0; }
  // One measured frame's milliseconds; true on the frame the probe settles.
  bool Feed(double frameMs);
  // The frames so far were of another screen: warm up and sample again at the same scale.
  void Restart();
  // The percentage for a median frame time at full size and at kSecondPercent.
  static int Choose(double fullMs, double secondMs);

 private:
  int percent_ = 100;
  int seen_ = 0;
  double countdownMs_ = 0;
  double fullMs_ = 0;
  bool done_ = false;
  std::vector<double> samples_;
};

// In a window: gives the renderer the scale in effect each frame and, while automatic and not
// measured yet, runs the probe over the match's frames and stores what it settles on.
class RenderScaleSystem : public engine::System {
 public:
  explicit RenderScaleSystem(bool probe) : probing_(probe) {}
  ~RenderScaleSystem() override;
  void BeginFrame() override;
  void OnSceneLoaded() override;
  const RenderScaleProbe& probe() const { return probe_; }
  static bool probing();  // the probe is choosing the scale now

 private:
  bool probing_;
  RenderScaleProbe probe_;
};
