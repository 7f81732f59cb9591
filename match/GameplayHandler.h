#pragma once
#include <functional>
#include <memory>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEventWithParam.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class GameObject;
namespace ui {
class Button;
}
}  // namespace engine

// The HUD's fire and pause buttons. The fire button shows while a bomb is in hand; the Fire and
// Pause buttons of a keyboard or gamepad do what tapping them does.
class GameplayHandler : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> fireButton;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> onPlayerFireBtnStatus;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel;

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;

  void Pause();
  void EnablePlayerFireBtn(bool status);

  // The pause popup this handler opened, while it is open.
  engine::GameObject* pausePopup() const { return pausePopup_.get(); }
  // True when the click goes to the onboarding script rather than the match.
  bool firesOnboarding() const { return firesOnboarding_; }

 private:
  void Fire();
  engine::Ref<engine::GameObject> pausePopup_;
  bool subscribed_ = false;
  bool firesOnboarding_ = false;
};
