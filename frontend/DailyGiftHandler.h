#pragma once
// The daily gift screen ("Popups/DailyReward"): a row of day tiles with growing gifts, today's
// open to take, the rest locked until the local midnights that open them; once today's is taken,
// tomorrow's can be had at once for a rewarded ad. The rules are DailyGiftLadder's; this screen
// shows them and pays through DailyGiftProgress (paid and remembered together, or not at all).
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "progression/CurrencyAnimationHandler.h"
#include "progression/CurrencyType.h"
#include "progression/DailyGiftLadder.h"

namespace engine::ui {
class Button;
class RectTransform;
class Image;
class Text;
}  // namespace engine::ui
namespace BaseArchitecture::Events {
class GameEvent;
class GameEventWithBool;
}  // namespace BaseArchitecture::Events
class DailyGiftMeta;
class PlayerInventoryManager;

class DailyGiftHandler : public engine::Component {
 public:
  static constexpr const char* kNotSavedMessage = "Could not save. Nothing was added.";

  struct Tile {
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::ui::Image> bg, tag;
    engine::Ref<engine::ui::Text> day, coins, gems;
    engine::Ref<engine::GameObject> gemsRow, claimedMark, lockMark;
    engine::Ref<engine::ui::Button> button;
  };
  std::vector<Tile> tiles;
  engine::Ref<engine::ui::Button> claimButton, claimNextButton, closeButton;
  engine::Ref<engine::ui::Text> countdown, coinsBalance, gemsBalance;
  std::shared_ptr<DailyGiftMeta> dailyGiftMeta;
  std::shared_ptr<DailyGiftRewards> rewards;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> menuCharacterToggle;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> updateCurrency;
  // The gift flies from its tile to the balances once it is stored; the balances show it when it
  // lands (the fly-in has no profile: it pays nothing itself).
  engine::Ref<CurrencyAnimationHandler> currencyHandler;
  CurrencyAnimationType Type = CurrencyAnimationType::Original;
  engine::Ref<engine::ui::RectTransform> coinsTarget, gemsTarget;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> flyInLanded;
  // Raised with the tile's index when a gift was paid and stored (the hint listens).
  std::function<void(int)> onClaimed;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void Claim();
  void ClaimNextByRAd();
  void Close();
  // Shows the record as it stands on the local clock now.
  void Refresh();
  void UpdateCurrency();

  const DailyGiftStatus& status() const { return status_; }
  // "05:12:33", or "2D 05:12:33" for a wait of days.
  static std::string FormatWait(int64_t seconds);

 private:
  int64_t Today() const;
  void Paid(int tile, bool early);
  static void ClaimEarly(engine::Ref<DailyGiftHandler> self, std::shared_ptr<PlayerInventoryManager> profile,
                         std::shared_ptr<DailyGiftRewards> rewards);
  void ShowCountdown();
  void FlyIn(int tile, CurrencyType type, int amount);
  void Landed(bool);

  DailyGiftStatus status_;
  int64_t shownDay_ = 0;
  int64_t lastPaidDay_ = 0;
  int64_t shownSeconds_ = -1;
  bool subscribed_ = false, landedSubscribed_ = false;
  struct Flight {
    CurrencyType type;
    int amount;
  };
  std::deque<Flight> flying_;  // stored, still in the air
};
