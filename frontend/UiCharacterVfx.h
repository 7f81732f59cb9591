#pragma once
// The short bursts around the preview when a character is selected, upgraded or unlocked.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "progression/CharacterUpgrades.h"

class UiCharacterVfx : public engine::Component {
 public:
  // By UiCharVfxType.
  std::vector<engine::Ref<engine::GameObject>> charUiVfxList;
  float showSeconds = 0.5f;

  void OnEnable() override;
  void OnDisable() override;
  void Show(UiCharVfxType type);

 private:
  engine::Routine HideLater(engine::Ref<engine::GameObject> fx);
  engine::RoutineHandle pending_;
  bool subscribed_ = false;
};
