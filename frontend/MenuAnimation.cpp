/*
 * One flag drives both camera objects in opposite directions; a missing one is skipped.
 */
#include "frontend/MenuAnimation.h"

#include "engine/core/GameObject.h"

void MenuAnimation::ToggleVCams(bool toggle) {
  if (auto* g = mainMenuVCams.get()) g->SetActive(!toggle);
  if (auto* g = customizationVCam.get()) g->SetActive(toggle);
}
