#pragma once
// The character screen's hints: first the select and back hints (which finish the gift hint's
// round), after the first real match the upgrade hint. Each is shown until it is followed.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine::ui {
class Button;
}
namespace BaseArchitecture::Events {
class GameEvent;
}

class PowerupTutorial : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> upgrade;
  engine::Ref<engine::GameObject> powerupHandTutorial;
  // The screen's buttons, in order; entry 7 goes away once the select hint is followed.
  std::vector<engine::Ref<engine::ui::Button>> characterCustomisationButtons;
  engine::Ref<engine::GameObject> tutorialOverly, dailyGiftHandTutorial;
  engine::Ref<engine::ui::Button> selectButton;
  engine::Ref<engine::GameObject> goBackHandTutorial;
  engine::Ref<engine::ui::Button> backBtn;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> onMenuTutorial;

  // Seconds the screen takes to show its buttons; the hints wait for them.
  float settleSeconds = 0.15f;

  void Start() override;

 private:
  engine::Routine Begin();
  void SwitchButtons(bool on);
  engine::Routine ShowBackHint();
  bool selectHooked_ = false, backHooked_ = false, upgradeHooked_ = false;
};
