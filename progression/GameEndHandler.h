#pragma once
// The result screen after a match: victory or failure by the final rank, the reward counted up,
// and two ways out (take it and go home, or watch a rewarded ad for double).
#include <memory>
#include <string>

#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Sprites.h"
#include "progression/CurrencyAnimationHandler.h"
#include "progression/CurrencyType.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
class Image;
class Button;
class RectTransform;
}  // namespace ui
}  // namespace engine
namespace BaseArchitecture::Variables {
class Int;
}
namespace BaseArchitecture::Events {
class GameEvent;
}
namespace services {
struct AdInfo;
struct AdReward;
struct AdErrorInfo;
class AdService;
}  // namespace services
class PlayerInventoryManager;

struct RankReward {
  bool victory = false;
  int coins = 0, gems = 0, trophies = 0;
  const char* rankImage = nullptr;  // none for a failure
};
// The fixed table of match rewards by final rank.
RankReward RewardForRank(int rank);

class GameEndHandler : public engine::Component {
 public:
  int coins = 0, gems = 0;
  CurrencyAnimationType Type = CurrencyAnimationType::Original;
  engine::Ref<CurrencyAnimationHandler> currencyHandler;

  std::shared_ptr<BaseArchitecture::Variables::Int> playerRank, currentLevel;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> updateCurrency;
  engine::Ref<engine::ui::Text> playerCoins, playerGems, CoinsShow, GemsShow;
  engine::Ref<engine::GameObject> victoryUiHeader, failedUiHeader;
  engine::Ref<engine::ui::Image> containerHeader, rank;
  engine::Color victoryBanner{1, 1, 1, 1}, failedBanner{1, 1, 1, 1};
  // The three rank medals, by rank.
  engine::ui::SpritePtr winner, secondRunnerUp, thirdRunnerUp;
  engine::Ref<engine::ui::Text> rankNumber;  // the place written on the medal
  engine::Ref<engine::ui::Button> doubleReward, homeButton;
  engine::Ref<engine::GameObject> buttonsParent;
  SoundMetaData levelWinSfx, levelFailSfx, ButtonClickSound;
  engine::Ref<engine::ui::RectTransform> spawnCoinsAnimationPosition, spawnGemsAnimationPosition,
      targetCoinsAnimationPosition, targetGemsAnimationPosition;
  // Without anybody at the screen (autoplay) the home button presses itself after this long; 0 never.
  float autoHomeAfter = 0;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  void DoubleReward();
  void NormalReward();
  void UpdateCurrency();
  void PlayerProgressionResult();
  void AnimateReward(int finalCoins, int finalGems);
  void IncreaseCoins(CurrencyType type, engine::Vec2 spawn, engine::Vec2 target, int amount,
                     CurrencyPlacement placement, bool isDeduction, CurrencyAnimationType animationType);
  void IncreaseGems(CurrencyType type, engine::Vec2 spawn, engine::Vec2 target, int amount,
                    CurrencyPlacement placement, bool isDeduction, CurrencyAnimationType animationType);

  // The scene the return routine loads (the next match while the menu does not exist).
  static std::string ReturnSceneName(engine::Runtime& rt);
  bool leaving() const { return leaving_; }

 private:
  engine::Routine MainMenu(bool is2x, bool showIad);
  void SetButtonsInteractable(bool on);
  void Play(const SoundMetaData& s);
  void ListenToRewardedAd(bool on);
  void OnRewardedHidden(std::string id, services::AdInfo info);
  void OnRewardedDisplayFailed(std::string id, services::AdErrorInfo err, services::AdInfo info);
  void OnRewardedReward(std::string id, services::AdReward reward, services::AdInfo info);
  void RewardedAdEndedWithoutReward();
  engine::Vec2 ScreenOf(const engine::Ref<engine::ui::RectTransform>& r) const;

  bool leaving_ = false;
  bool rewardEarned_ = false;
  services::AdService* listeningTo_ = nullptr;
  float shownAt_ = 0;
  engine::tween::Tween count_;
};
