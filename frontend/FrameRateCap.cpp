/*
 * Turns the stored frame-rate choice into the limit the frame pacer works with. Apart from
 * Display, a choice's enum value is both the stored number and the rate itself, so Choose and
 * ApplyStored go through FramesPerSecond to settle the one exception.
 */
#include "frontend/FrameRateCap.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/window/FramePacer.h"
#include "preferences/PreferenceHandler.h"

FrameRateChoice FrameRateCap::Current() { return FrameRateChoice(Preference.Get()); }

int FrameRateCap::FramesPerSecond(FrameRateChoice choice) {
  if (choice == FrameRateChoice::Display) return engine::FramePacer::displayRate > 0 ? engine::FramePacer::displayRate : 60;
  return int(choice);
}

void FrameRateCap::Choose(FrameRateChoice choice) {
  // The limit is set before saving, so a failed save does not cost the player the choice in this
  // run.
  engine::FramePacer::playerLimit = FramesPerSecond(choice);
  Preference.Set(int(choice));
  if (!PreferenceHandler::SavePrefs()) engine::Log::Warning("[Settings] the frame-rate choice holds for this run; saving it failed and is retried");
}

// The display's rate is read at this moment; a later change of it is not followed here.
void FrameRateCap::ApplyStored() { engine::FramePacer::playerLimit = FramesPerSecond(Current()); }

std::string FrameRateCap::Caption(FrameRateChoice choice) {
  switch (choice) {
    case FrameRateChoice::Fps30: return "30";
    case FrameRateChoice::Fps60: return "60";
    case FrameRateChoice::Display: return "DISPLAY";
  }
  // Reached when a number cast to the enum matches none of its choices.
  return "";
}

std::string FrameRateCap::Note(FrameRateChoice choice) {
  switch (choice) {
    case FrameRateChoice::Fps30: return "Battery saver: 30 frames a second";
    case FrameRateChoice::Fps60: return "60 frames a second";
    case FrameRateChoice::Display: return fmt::format("As fast as the display: {} a second", FramesPerSecond(choice));
  }
  return "";
}
