/*
 * Keeps the rows of segments in step with the current display settings. A choice goes to its
 * setting class first and Show then reads everything back, so the lit segments and the notes
 * follow the setting and not the press. OnEnable runs the same Show, which picks up a change made
 * while the popup was off.
 */
#include "frontend/DisplaySettingsHandler.h"

#include "audio/SoundManager.h"
#include "engine/ui/Ui.h"
#include "services/AnalyticsHandler.h"

namespace {
void Click() {
  if (auto* s = SoundManager::Instance) s->ButtonClickSound();
}
}  // namespace

void DisplaySettingsHandler::OnEnable() { Show(); }

void DisplaySettingsHandler::Show() {
  const int rate = int(FrameRateCap::Current()), size = int(TextSizeSetting::Current());
  // Segment values are compared with the choice cast to int: at a rate of 30 only the segment with
  // value 30 gets chosenColor, and a value no segment has leaves the row unlit.
  auto light = [&](std::vector<Segment>& row, int chosen) {
    for (auto& s : row)
      if (auto* img = s.face.get()) img->color = s.value == chosen ? chosenColor : otherColor;
  };
  light(frameRates, rate);
  light(textSizes, size);
  if (auto* t = frameRateNote.get()) t->text = FrameRateCap::Note(FrameRateChoice(rate));
  const RenderScaleChoice scale = RenderScaleSetting::Current();
  light(renderScales, int(scale));
  if (auto* t = renderScaleNote.get()) t->text = RenderScaleSetting::Note(scale);
}

void DisplaySettingsHandler::ChooseFrameRate(FrameRateChoice choice) {
  Click();
  FrameRateCap::Choose(choice);
  AnalyticsHandler::LogDesignEvent("Settings:FrameRate:" + FrameRateCap::Caption(choice));
  Show();
}

void DisplaySettingsHandler::ChooseTextSize(TextSizeChoice choice) {
  Click();
  TextSizeSetting::Choose(choice);
  AnalyticsHandler::LogDesignEvent(choice == TextSizeChoice::Large ? "Settings:TextSize:Large" : "Settings:TextSize:Normal");
  Show();
}

void DisplaySettingsHandler::ChooseRenderScale(RenderScaleChoice choice) {
  Click();
  RenderScaleSetting::Choose(choice);
  Show();
}
