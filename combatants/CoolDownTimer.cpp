/*
 * Restarts the cool-down whenever the object is enabled, fills the image as time passes, then
 * re-enables the button and deactivates its own object.
 */
#include "combatants/CoolDownTimer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "preferences/PreferenceHandler.h"

void CoolDownTimer::OnEnable() {
  // The tuning panel keeps its cool-down seconds in this preference.
  duration = float(PrefKeys::CoolDown.Get());
  timeElapsed = 0;
  if (auto* i = image.get()) i->fillAmount = 0;
}

void CoolDownTimer::Update() {
  if (duration > timeElapsed) {
    timeElapsed += engine::Time::deltaTime();
    if (auto* i = image.get()) i->fillAmount = std::clamp(duration > 0 ? timeElapsed / duration : 1.f, 0.f, 1.f);
    // The filling frame ends here, so the hand-over happens on the next Update, after the image
    // has reached full.
    return;
  }
  if (auto* b = booster.get()) b->interactable = true;
  gameObject().SetActive(false);
}
