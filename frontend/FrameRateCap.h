#pragma once
#include <string>

#include "preferences/ChoicePreference.h"

// The player's frame-rate limit: 30 ("battery saver"), 60 or the display's own rate. It takes
// effect on the next frame and is kept in the preference "FrameRateCap" (0 for the display's
// rate).
enum class FrameRateChoice { Display = 0, Fps30 = 30, Fps60 = 60 };

class FrameRateCap {
 public:
  static constexpr ChoicePreference Preference{"FrameRateCap", 60, {30, 60, 0}};
  static constexpr FrameRateChoice kChoices[] = {FrameRateChoice::Fps30, FrameRateChoice::Fps60,
                                                 FrameRateChoice::Display};

  static FrameRateChoice Current();
  // Applies and stores the choice (flushed, so it survives a crash).
  static void Choose(FrameRateChoice choice);
  // Applies the stored choice; the start of a run calls it once the store is open.
  static void ApplyStored();
  // The rate a choice runs at: the display's rate when it is known, else 60.
  static int FramesPerSecond(FrameRateChoice choice);
  // "30", "60", "DISPLAY"; and the line that says what the choice means.
  static std::string Caption(FrameRateChoice choice);
  static std::string Note(FrameRateChoice choice);
};
