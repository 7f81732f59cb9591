#pragma once
// The character screen: browse the catalogue, unlock with gems, try a locked character for an ad,
// select, and upgrade the four stats with coins. Every charge is saved together with what it
// buys (PlayerInventoryManager::Purchase) and then shown by a fly-in.
#include <memory>
#include <string>
#include <vector>

#include "architecture/events/EventHandler.h"
#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "progression/CharacterUpgrades.h"
#include "progression/CurrencyAnimationHandler.h"
#include "progression/CurrencyType.h"
#include "progression/PowerUps.h"

namespace engine::ui {
class Button;
class CanvasGroup;
class Image;
class Text;
class RectTransform;
}  // namespace engine::ui
namespace BaseArchitecture {
namespace Events {
class GameEvent;
class GameEventWithBool;
class GameEventWithInt;
}  // namespace Events
namespace Variables {
class Int;
}
}  // namespace BaseArchitecture
class CharactersData;
class CharacterCustomizationCell;
class PlayerInventoryManager;

class CustomizationHandler : public engine::Component {
 public:
  static BaseArchitecture::Events::InvocationList<void(UiCharVfxType)> ShowUiCharVfx;
  // What the player is told when a purchase could not be saved.
  static constexpr const char* kNotSavedText = "Could Not Save, Nothing Was Spent";

  int selectedCharacterIndex = 0;
  int powerUpIndex = 0;
  PowerUps powerUps, nextPowerUp;
  PowerUps minPowerUpValue, maxPowerUpValue;
  CurrencyAnimationType Type = CurrencyAnimationType::Original;

  engine::Vec2 sliderValues{0.05f, 0.95f};
  float sliderDuration = 0.3f;
  engine::Ref<engine::ui::Button> upgradeBtn, unlockBtn, selectBtn, tryByRadUnlockedCharacter, tryByRadLockedCharacter;
  engine::Ref<engine::ui::Text> updatePowerFee, unlockCharacterFee, powerUpRankText, _coinsText, _gemsText;
  engine::Ref<engine::ui::Text> characterNameText;
  // By PlayerUpgrades: Health, Speed, Range, Stamina.
  engine::Ref<engine::ui::Text> valueTexts[4], previewTexts[4];
  engine::Ref<engine::ui::Image> bars[4], previewBars[4];
  std::vector<engine::Ref<CharacterCustomizationCell>> customizationCells;
  // Buttons into the shop: hidden when this build has no shop.
  std::vector<engine::Ref<engine::GameObject>> shopButtons;
  SoundMetaData selectSfx, upgradeSfx, unlockSfx;
  engine::Ref<engine::ui::RectTransform> coinsStart, coinsTarget, gemsStart, gemsTarget;
  std::shared_ptr<BaseArchitecture::Variables::Int> currencyToOpen, characterReward;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithInt> updateCurrentCharacter;
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> onMainMenuActive;
  std::shared_ptr<BaseArchitecture::Events::GameEvent> updateCurrency;
  std::shared_ptr<PlayerInventoryManager> playerInventoryManager;
  std::shared_ptr<CharactersData> charactersData;
  engine::Ref<CurrencyAnimationHandler> currencyHandler;
  float buttonLockSeconds = 2.f;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Start() override;

  void SelectCharacter();
  void UnlockCharacter();
  void UpdatePowerUp();
  void UnlockCharactersByRad();
  void GoBack();
  void Shop(int currency);
  void OnSelectionUpdate(int characterIndex);
  void ToggleUnlockButton();
  void ToggleUpgradeButton();
  void UpdateCurrency();
  void SetupUI();

  bool IsCharacterPurchased(int characterIndex) const;
  bool IsCharacterSelected(int characterIndex) const;
  bool IsCharacterUnlockedByRAD(int characterIndex) const;
  bool IsCharacterTemporarySelected(int characterIndex) const { return characterIndex == selectedCharacterIndex; }
  int GetPlayerRank(int characterIndex) const;

  // Bars still moving (tests wait for them).
  int animatingBars() const { return animating_; }

 private:
  void SetupPowerUps();
  void SetupPurchaseBtns();
  void UpdateUI();
  void LockPurchaseButtons();
  engine::Routine UnlockPurchaseButtons(float seconds);
  engine::Routine ShowPreviewSoon();
  engine::Routine AnimateBar(engine::Ref<engine::ui::Image> bar, float target);
  void ShowPreview();
  void ShowVfx(UiCharVfxType type);
  void Play(const SoundMetaData& s);
  void FlyCharge(CurrencyType type, int price, CurrencyPlacement placement);
  const std::string& Name(int index) const;
  bool ShopAvailable() const;
  // The menu underneath is hidden while this screen is up, so its buttons neither show nor react.
  void CoverMenu(bool cover);

  bool subscribed_ = false, currencySubscribed_ = false;
  int animating_ = 0;
  engine::RoutineHandle previewRoutine_;
  engine::Ref<engine::ui::CanvasGroup> coveredMenu_;
};
