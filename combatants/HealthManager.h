#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/window/Presentation.h"

namespace BaseArchitecture::Variables {
class DBInt;
}
namespace engine {
class SpriteRenderer;
}

// The floating bar's fill: a camera-facing strip whose width follows fillAmount, drawn in front
// of its frame. Sizes are in bar pixels (the bar object is scaled so 1 pixel = 1 cm).
class HealthBarFill : public engine::Component {
 public:
  float fillAmount = 1;
  engine::Color color = engine::Color::White();
  float width = 120, height = 12;
  engine::SpriteRenderer* sprite = nullptr;
  // The bar's frame: an empty frame over a fallen combatant says nothing, so it goes with the last point.
  engine::SpriteRenderer* frameSprite = nullptr;
  void LateUpdate() override;

 private:
  engine::PresentationGate unseen_;
};

// A combatant's health, its floating bar, healing, regeneration and the healing kit it drops.
class HealthManager : public engine::Component {
 public:
  float PlayerHealth = 100;
  float defaultHealth = 100;
  HealthBarFill* HealthFillImage = nullptr;
  engine::Transform* HealthBarContainer = nullptr;  // the bar's frame, shaken on hits
  engine::Ref<engine::GameObject> healthBar;
  std::string healingKit = "Combat/HealingKit";  // template path
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel;
  engine::Ref<engine::GameObject> regenerateHealthParticle;
  std::string red, green, yellow;
  engine::Color barColor = engine::Color::White();
  float coolDownTime = 2;
  float lastHitTime = 0;

  void OnEnable() override;

  // `level` is the match level for the human and null for bots.
  void ApplyDamage(float damage, const BaseArchitecture::Variables::DBInt* level);
  bool HealthEnd() const { return PlayerHealth <= 0; }
  bool CheckIfCoolDownTimeComplete() const;
  void HealPlayer(int healAMount);
  void RegenerateHealthAbility(int percentage);
  void SetPlayerHealth(int health);
  // Returns the kit dropped where the combatant stands (null when the template is unknown).
  engine::GameObject* SetupHealingKit();
  // Drops one kit per onboarding position, at the combatant's height + 1, arrows shown.
  std::vector<engine::GameObject*> OnBoardingHealingKit(const std::vector<engine::Vec3>& positions);

  void ChangeColorOFHealthBar();
  // "RRGGBB" or "RRGGBBAA"; alpha 220 when not given.
  static engine::Color HexToColor(const std::string& hex);

 private:
  void TweenFill();
  engine::Routine ManageRegenerateParticle(int percentage);
  engine::tween::Tween fillTween_, shakeTween_;
  engine::RoutineHandle regenerate_;
};
