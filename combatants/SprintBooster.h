#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/tween/Tween.h"

namespace BaseArchitecture::Variables {
class DBInt;
}
namespace engine {
class GameObject;
class ParticleSystem;
class Transform;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace engine
class PlayerController;
class BoosterTImer;

// The sprint button: a press sprints for the character's stamina time, then the button stays
// locked while its timer drains and refills. The device "Sprint" button presses it too.
class SpeedBooster : public engine::Component {
 public:
  engine::Ref<PlayerController> playerController;
  engine::Ref<engine::ui::Button> booster;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel;
  engine::Ref<BoosterTImer> timer;
  // The tutorial's first sprint lasts long enough to walk the whole lesson.
  static constexpr float kTutorialSprintSeconds = 300;

  void Awake() override;
  void Update() override;

  void Sprint();
  void ApplyBooster(float dec, float inc);
  void ResetBooster();
  void RevertBackToNormal();
  void EnableButton();
  bool IsReady() const;

 private:
  int listener_ = 0;
};

// The button's radial timer: drains while sprinting, refills during the cool-down, and pulses
// two rings while the button is ready.
class BoosterTImer : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> fillImage;
  engine::Ref<SpeedBooster> booster;
  engine::Ref<engine::ui::Text> timerText;
  engine::Transform* firstTransform = nullptr;
  engine::Ref<engine::ui::Image> firstImage;
  engine::Transform* secondTransform = nullptr;
  engine::Ref<engine::ui::Image> secondImage;
  float duration = 1;
  float delay = 3;
  float secondImageStartDelay = 0.5f;
  float decreaseDuration = 0, increaseDuration = 0;
  engine::tween::Tween decreaseTween, increaseTween;

  void Start() override;
  void OnDestroy() override;

  void TriggerDecreaseTimer(float decTime, float incTime);
  void TriggerIncreaseTimer(float incTime);
  void ResetTimerAndStopTween();
  void UpdateTimerText(float time);
  void ScaleAndFadeAnimation(engine::Transform* target, engine::Ref<engine::ui::Image> image, float startDelay,
                             float initialScale, float targetScale);
  const std::string& text() const;

 private:
  void ShowRings(bool on);
  void SetText(const std::string& s);
  engine::tween::Tween fillTween_;
  bool ready_ = false;  // Start found its fill image
};

// The trail behind a sprinting player: placed at the back and pointing away from the heading.
class SprintTrail : public engine::Component {
 public:
  engine::Ref<engine::GameObject> boosterEffect;  // carries the particle system
  engine::Transform* boosterEffectParent = nullptr;

  void EnableAndSetVfxPosition();
  void DisableVfx();
  void LateUpdate() override;

 private:
  void Place();
  engine::ParticleSystem* Particles() const;
  bool following_ = false;
};
