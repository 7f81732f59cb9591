#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/SoundMetaData.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine::ui {
class Button;
class GridLayoutGroup;
class Text;
}  // namespace engine::ui
namespace BaseArchitecture {
namespace Events {
class GameEvent;
class GameEventWithBool;
}  // namespace Events
namespace Variables {
class DBInt;
class Int;
}  // namespace Variables
}  // namespace BaseArchitecture
class AiBrains;
class BotAbilitiesSO;
class CharactersData;
class LevelData;
class PlayerCardData;
class PlayerCardsSO;
class PlayerInventoryManager;

// The lobby's authored values (assets/data/MatchMaking.json).
class MatchMakingSettings : public engine::DataAsset {
 public:
  float countDownTime = 5;
  std::vector<std::string> totalCharacterNames;
  engine::Vec2 maxSoftness{40, 40}, minSoftness{0, 0};
  float softnessDuration = 0.4f;

  void Deserialize(const engine::AssetReader& r) override;
};

// The lobby before every match: one card per combatant, the bots connecting one by one, then a
// countdown into the match. It draws the bots' abilities and characters for that match.
class MatchMakingHandler : public engine::Component {
 public:
  float countDownTime = 5;
  int totalCardsToShow = 0;
  std::vector<std::string> totalCharacterNames, characterNamesToShow;
  std::vector<engine::Ref<PlayerCardData>> playerCardsList;
  int connectedPlayersCount = 0;

  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;
  std::shared_ptr<LevelData> levelData;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;
  std::shared_ptr<CharactersData> charactersData;
  std::shared_ptr<PlayerCardsSO> playerCardsSo;
  std::shared_ptr<BotAbilitiesSO> botAbilitiesSo;
  std::shared_ptr<::AiBrains> aiBrains;  // how many brains there are, for the bots' card levels
  std::shared_ptr<BaseArchitecture::Variables::Int> cacheAbilityCurrency;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> menuCharacterToggle;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> onMenuTutorial;
  std::string playerCard;  // the card template
  engine::Ref<engine::ui::GridLayoutGroup> playerListGridLayout;
  engine::Ref<engine::ui::Text> countdownText, connectingPlayers;
  engine::Ref<engine::ui::Button> backButton;
  SoundMetaData connectedPlayerSound;

  // The grid for a card count; other counts keep the authored layout.
  struct GridLayout {
    int constraintCount;
    float spacingX, paddingLeft, paddingTop;
  };
  static std::optional<GridLayout> GridLayoutFor(int cards);

  // Shuffles `pool` in place and names `count` bots from its front; a pool too small for the
  // level lends its names again with a number.
  static std::vector<std::string> DrawNames(std::vector<std::string>& pool, int count);

  // The bots' character draw: never the player's character nor one of the last two drawn. A
  // catalogue too small for that rule gives up the older, then the newer recent character, then
  // the player's.
  struct CharacterDraw {
    int last = -1, beforeLast = -1;
    int Next(int characterCount, int playerCharacter);
  };

  // The level a bot's card shows, on the player's own scale (1 up to `playerLevels`, the
  // player's power-up levels): the brains spread evenly over it, a harder brain never lower.
  // Without a brain table or a scale it is the brain's index counted from 1.
  static int BotCardLevel(int brain, int brainCount, int playerLevels);

  void Start() override;
  void OnDestroy() override;

  void OnClickBackButton();
  void OnPlayButtonClick();
  bool matchLoading() const { return loading_; }

 private:
  void ApplyGridLayout();
  void FillCards();
  void UpdateConnectedPlayersCount();
  engine::Routine CountDown();
  void TearDown();

  engine::RoutineHandle countdown_;
  bool subscribed_ = false;
  bool tornDown_ = false;
  bool loading_ = false;
};
