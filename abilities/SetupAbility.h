#pragma once
// One card of the ability popup: its look, and the equip that pays for it (coins, gems or a
// rewarded ad), marks it and moves on to the lobby.
#include <memory>

#include "abilities/AbilitiesMeta.h"
#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "progression/CurrencyAnimationHandler.h"
#include "progression/CurrencyType.h"

namespace engine::ui {
class Button;
class Canvas;
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui
namespace BaseArchitecture {
namespace Events {
class GameEvent;
}
namespace Variables {
class Int;
}
}  // namespace BaseArchitecture
class PlayerInventoryManager;

class SetupAbility : public engine::Component {
 public:
  std::shared_ptr<AbilitiesMeta> abilitiesMeta;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;
  engine::Ref<engine::ui::Image> currencyContainerImage, currencyImage, abilityContainerImage, abilityImage;
  engine::Ref<engine::ui::Text> price, abilityTitle;
  engine::Color currencyContainerDisableColor{0.55f, 0.57f, 0.62f, 1};  // the greyed price frame
  engine::Ref<engine::ui::Button> equipAbility;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> destroyAbilitiesUi, OnMenuDisable, fadeoutAbility;
  // Raised with the choice so the popup hides its skip button.
  std::shared_ptr<BaseArchitecture::Events::GameEvent> fadeoutLooseIt;
  engine::Ref<engine::GameObject> freeContainer, rAdBtn, currencyContainer, equipped, overly;
  std::shared_ptr<BaseArchitecture::Variables::Int> cacheAbilityCurrency;
  engine::Ref<engine::ui::Canvas> canvas;
  engine::Ref<engine::GameObject> shiny;  // the sweep of light across the card
  engine::tween::Tween idleAnimation;
  int selectAbility = -1;
  CurrencyAnimationType Type = CurrencyAnimationType::Original;
  SoundMetaData abilityEquipedSound;
  engine::Ref<CurrencyAnimationHandler> currencyHandler;
  engine::Ref<engine::ui::RectTransform> spawnGemsAnimationPosition, spawnCoinsAnimationPosition;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  void SetupAbilityUi(AbilityType type);
  void SetStartingPositionOfAnimation(engine::ui::RectTransform* coins, engine::ui::RectTransform* gems);
  void SetOverly(engine::GameObject* o);
  void EquipedSelectedAbility(AbilityType type, int price, CurrencyType currencyType);
  void ApplyAbilityAnim(bool currencyAnim, float delay, float picked);
  void PickedShow();
  void MoveToMatchMaking();
  void SetupFade();

  const Ability* ability() const;
  bool chosen() const { return chosen_; }

 private:
  void Subscribe(bool on);
  void StartShine();
  engine::Routine After(float seconds, void (SetupAbility::*step)());
  engine::Routine LeaveWhenPaid();
  void Leave();
  bool subscribed_ = false;
  bool chosen_ = false;
  bool leaving_ = false;
  bool faded_ = false;
  engine::tween::Tween shine_;
};
