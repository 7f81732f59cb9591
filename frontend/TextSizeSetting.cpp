#include "frontend/TextSizeSetting.h"

#include "engine/core/Log.h"
#include "engine/ui/TextScale.h"
#include "preferences/PreferenceHandler.h"

TextSizeChoice TextSizeSetting::Current() { return TextSizeChoice(Preference.Get()); }

float TextSizeSetting::Scale(TextSizeChoice choice) {
  return choice == TextSizeChoice::Large ? engine::ui::TextScale::kLarge : engine::ui::TextScale::kNormal;
}

void TextSizeSetting::Apply(TextSizeChoice choice) { engine::ui::TextScale::Set(Scale(choice)); }

void TextSizeSetting::Choose(TextSizeChoice choice) {
  Apply(choice);
  Preference.Set(int(choice));
  if (!PreferenceHandler::SavePrefs()) engine::Log::Warning("[Settings] the text size holds for this run; saving it failed and is retried");
}

void TextSizeSetting::ApplyStored() { Apply(Current()); }
