#pragma once
// The ability popup shown between the menu and the lobby: three cards drawn from the ability
// table, the balances, and the ways out (skip, back, shop).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "abilities/AbilitiesMeta.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "progression/CurrencyType.h"

namespace engine {
class Runtime;
namespace ui {
class Text;
class RectTransform;
}  // namespace ui
}  // namespace engine
namespace BaseArchitecture {
namespace Events {
class GameEvent;
class GameEventWithBool;
}  // namespace Events
namespace Variables {
class Int;
}
}  // namespace BaseArchitecture
class PlayerInventoryManager;
class SetupAbility;

namespace abilities {
// Whether the player has started a first real match (before it, abilities are free).
bool FirstMatchStarted();
// Opens the lobby popup, or the match itself while this build has no lobby.
void OpenMatchMaking(engine::Runtime& rt);
}  // namespace abilities

class AbilitiesUiHandler : public engine::Component {
 public:
  std::shared_ptr<BaseArchitecture::Events::GameEvent> OnMenuDisable, onMenuTutorial, destroyAbilitiesUi, updateCurrency,
      fadeoutLooseIt;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> menuCharacterToggle;
  std::string abilityCardTemplate;  // template path of one card
  engine::Ref<engine::GameObject> abilitySpawnParent;
  std::shared_ptr<AbilitiesMeta> abilitiesMeta;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;
  engine::Ref<engine::ui::Text> gems, coins;
  std::vector<Ability> selectedAbilities;
  std::shared_ptr<BaseArchitecture::Variables::Int> currencyToOpen, cacheAbilityCurrency;
  engine::Ref<engine::GameObject> looseIt, backBtn, currency, overly;
  int cachePlayerCoins = 0, cachePlayerGems = 0;
  engine::Ref<engine::ui::RectTransform> spawnGemsAnimationPosition, spawnCoinsAnimationPosition;
  // The draw's seed; unset: a fresh one each time the popup opens.
  std::optional<uint32_t> drawSeed;
  // Seconds after which the popup chooses by itself (a computer player at the controls); 0: never.
  float autoPickAfter = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  void BackToMenu();
  void LooseIt();
  void Shop(int currencyType);
  void FadeOutBtn();
  void DestroyAbilitiesUi();
  void UpdateCurrency();
  void SpawnAbilities();
  void AbilityOnboarding();
  void PreloadAd();

  const std::vector<engine::Ref<SetupAbility>>& cards() const { return cards_; }
  // What an autoplayed popup would choose: the first card it can equip (free or affordable),
  // or -1 to skip.
  int AutoChoice() const;

 private:
  void Subscribe(bool on);
  bool subscribed_ = false;
  bool autoPicked_ = false;
  float startedAt_ = 0;
  std::vector<engine::Ref<SetupAbility>> cards_;
};
