#pragma once
#include <memory>

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
namespace BaseArchitecture::Variables {
class Int;
}
class CharactersData;
class PlayerInventoryManager;

// When the reward panel is offered (assets/data/CharacterReward.json), and what the run remembers
// between two visits of the main menu.
class CharacterRewardOffer : public engine::DataAsset {
 public:
  // Real-time seconds between the menu coming up and the panel opening over it.
  float showAfterSeconds = 0.6f;
  // The gem balance when the main menu was last left; -1 before the first visit of this run.
  int gemsWhenMenuLeft = -1;

  void Deserialize(const engine::AssetReader& r) override;

  // The cheapest character the player does not own whose gem price `gemsBefore` could not pay
  // and the balance now can; 0 (the starting character, never locked) when there is none.
  static int NewlyAffordable(const PlayerInventoryManager& profile, const CharactersData& catalogue, int gemsBefore);
};

// The small panel that leads to customization, offered on the main menu when the gems a match
// paid make a locked character affordable. `characterReward` holds that character's catalogue
// index (0: none), which customization opens on.
class CharacterRewardUiHandler : public engine::Component {
 public:
  std::shared_ptr<BaseArchitecture::Variables::Int> characterReward;
  std::shared_ptr<CharactersData> charactersData;
  engine::Ref<engine::ui::Image> portrait;
  engine::Ref<engine::ui::Text> characterName, price;

  void Start() override;

  // Into customization, on the offered character.
  void CharacterSelectionPanel();
  // Not now: customization opens as usual next time.
  void Later();

 private:
  bool leaving_ = false;
};

// On the main menu scene: decides, when the menu comes up after a match, whether to offer the
// panel, and notes the balance when the menu is left.
class CharacterRewardTrigger : public engine::Component {
 public:
  std::shared_ptr<CharacterRewardOffer> offer;
  std::shared_ptr<PlayerInventoryManager> profile;
  std::shared_ptr<CharactersData> catalogue;
  std::shared_ptr<BaseArchitecture::Variables::Int> characterReward;

  void Start() override;
  void OnDestroy() override;

  // Both screens the offer needs exist in this build.
  static bool ScreensAvailable();
  static CharacterRewardTrigger* AddTo(engine::Runtime& rt);

 private:
  engine::Routine OpenPanel(float delay);
};
