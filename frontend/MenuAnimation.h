#pragma once
// One pose of the menu character with its cameras: the menu's set, and the close-up used while
// the character screen is open.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class MenuAnimation : public engine::Component {
 public:
  engine::Ref<engine::GameObject> mainMenuVCams, customizationVCam;

  void OnEnable() override { SetDefaultVCam(); }
  void ToggleVCams(bool toggle);
  void SetDefaultVCam() { ToggleVCams(false); }
};
