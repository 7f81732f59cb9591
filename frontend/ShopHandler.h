#pragma once
// The shop popup: the balances and two tabs, coins and gems, each with one free offer paid for
// watching a rewarded ad. The payment is stored the moment the ad pays out (all of it, or nothing
// and the player is told); the icons then fly to the balance, which shows the new amount once
// they have landed. An overlay blocks the shop while they fly.
#include <deque>
#include <memory>
#include <vector>

#include "architecture/events/EventHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "progression/CurrencyAnimationHandler.h"
#include "progression/CurrencyType.h"

namespace engine::ui {
class Image;
class Text;
class RectTransform;
}  // namespace engine::ui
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

class ShopHandler : public engine::Component {
 public:
  // Raised every time the shop closes, before it goes: a screen under it that shows prices (the
  // character screen's upgrade and unlock buttons) checks again what the player can afford.
  static BaseArchitecture::Events::InvocationList<void()> OnShopClosed;
  static constexpr const char* kNotSavedMessage = "Could not save. Nothing was added.";

  CurrencyAnimationType Type = CurrencyAnimationType::Original;
  engine::Ref<CurrencyAnimationHandler> currencyHandler;
  engine::Ref<engine::ui::Image> coinSelected, coinUnSelected, gemsSelected, gemsUnSelected;
  std::vector<engine::Ref<engine::GameObject>> ShopPanels;  // coins at 0, gems at 1
  engine::Ref<engine::ui::Text> coins, gems;
  engine::Ref<engine::GameObject> rewardAddPanel;
  engine::Ref<engine::ui::RectTransform> rADButtonTransform, rADButtonGemsTransform;
  engine::Ref<engine::ui::RectTransform> targetCoinsAnimationPosition, targetGemsAnimationPosition;
  std::shared_ptr<BaseArchitecture::Variables::Int> currencyToOpen;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> menuCharacterToggle;
  // Raised with false by the fly-in when it has landed.
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> ToggleRewardOverlayPanel;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> updateCurrency;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  void ShowCoins();
  void ShowGems();
  void CloseShop();
  void GetCoinsByRAd(int coins);
  void GetGemsByRAd(int gems);
  void UpdateCurrency();
  void ToggleRewardPanelOverlay(bool toogle);

  // The tab showing: 0 coins, 1 gems, -1 none yet.
  int selectedTab() const { return selected_; }

 private:
  void ShowTab(int tab);
  void FreeCurrency(CurrencyType type, int amount);
  // The ad has paid: store the amount, then fly it in (or tell the player it could not be stored).
  static void PayOut(engine::Ref<ShopHandler> self, std::shared_ptr<PlayerInventoryManager> profile, CurrencyType type,
                     int amount);
  void FlyIn(CurrencyType type, int amount);
  void FlyInLanded(bool toggle);
  void Subscribe(bool on);

  int selected_ = -1;
  bool subscribed_ = false, currencySubscribed_ = false;
  // Amounts stored but still in the air: the balances show them once they land.
  struct Flight {
    CurrencyType type;
    int amount;
  };
  std::deque<Flight> flying_;
};
