/*
 * Runs the character customization screen: browsing, selecting, unlocking with gems or a rewarded
 * ad, and upgrading with coins. The viewed character, selectedCharacterIndex, is separate from the
 * inventory's current one; browsing changes only the former and announces it through
 * updateCurrentCharacter, so GoBack has to announce the inventory's again. SetupUI redraws tiles,
 * bars, buttons and texts from the inventory. A purchase goes through the inventory first and only
 * then animates, locks the buttons and redraws. The main menu underneath stays hidden until GoBack
 * or destruction brings it back.
 */
#include "frontend/CustomizationHandler.h"

#include "frontend/ShopHandler.h"

#include <algorithm>

#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "architecture/variables/Int.h"
#include "audio/SoundManager.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "frontend/CharacterCustomizationCell.h"
#include "frontend/MainMenuHandler.h"
#include "frontend/MenuCharAnimHandler.h"
#include "frontend/PopupsManager.h"
#include "frontend/ShopHandler.h"
#include "frontend/Toast.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"
#include "services/AnalyticsHandler.h"
#include "services/MediationHandler.h"

using BaseArchitecture::Events::EventHandler;
using namespace character_upgrades;

BaseArchitecture::Events::InvocationList<void(UiCharVfxType)> CustomizationHandler::ShowUiCharVfx;

namespace {
// The order ties each stat to its widgets: position k picks valueTexts[k], bars[k],
// previewTexts[k] and previewBars[k], so a change here needs the same change in those arrays.
constexpr PlayerUpgrades kShown[4] = {PlayerUpgrades::Health, PlayerUpgrades::Speed, PlayerUpgrades::Range,
                                      PlayerUpgrades::Stamina};
void Click() {
  if (auto* s = SoundManager::Instance) s->ButtonClickSound();
}
void Show(const engine::Ref<engine::ui::Button>& b, bool on) {
  if (auto* x = b.get()) x->gameObject().SetActive(on);
}
void Interactable(const engine::Ref<engine::ui::Button>& b, bool on) {
  if (auto* x = b.get()) x->interactable = on;
}
void Write(const engine::Ref<engine::ui::Text>& t, const std::string& s) {
  if (auto* x = t.get()) x->text = s;
}
engine::Vec2 Screen(const engine::Ref<engine::ui::RectTransform>& r) {
  auto* x = r.get();
  return x ? x->ScreenPosition() : engine::Vec2(0, 0);
}
}  // namespace

void CustomizationHandler::Awake() {
  // OnEnable schedules SetupUI by this string, so the two must match.
  RegisterInvokable("SetupUI", [this] { SetupUI(); });
  // The event may be unassigned, so the flag records whether OnDestroy has a subscription to undo.
  if (updateCurrency && !currencySubscribed_) {
    updateCurrency->Handler.Subscribe(EventHandler<void()>::Bind(this, &CustomizationHandler::UpdateCurrency));
    currencySubscribed_ = true;
  }
}

// Hides the menu through a CanvasGroup instead of deactivating it, so its object stays active. The
// group is found, or added, on the first cover and remembered in coveredMenu_. Uncovering without
// a remembered group does nothing, and uncovering twice just writes the same values again.
void CustomizationHandler::CoverMenu(bool cover) {
  if (cover && !coveredMenu_.get()) {
    auto* menu = runtime().FindObjectOfType<MainMenuHandler>();
    if (!menu) return;
    auto* g = menu->GetComponent<engine::ui::CanvasGroup>();
    coveredMenu_ = g ? g : menu->gameObject().AddComponent<engine::ui::CanvasGroup>();
  }
  if (auto* g = coveredMenu_.get()) {
    g->alpha = cover ? 0.f : 1.f;
    g->interactable = !cover;
    g->blocksRaycasts = !cover;
  }
}

void CustomizationHandler::OnDestroy() {
  // GoBack has already done this on the normal way out; here it covers a screen destroyed some
  // other way, which would otherwise leave the menu invisible and unresponsive.
  CoverMenu(false);
  if (currencySubscribed_)
    updateCurrency->Handler.Unsubscribe(EventHandler<void()>::Bind(this, &CustomizationHandler::UpdateCurrency));
  currencySubscribed_ = false;
}

void CustomizationHandler::OnEnable() {
  if (playerInventoryManager) {
    // Each showing begins at the inventory's current character, whatever was being browsed when
    // the screen was last disabled.
    selectedCharacterIndex = playerInventoryManager->GetCurrentCharacterIndex();
    powerUpIndex = playerInventoryManager->GetCurrentCharacterPowerUpIndex();
  }
  // OnDisable clears the flag along with the two handlers, so they are added once per showing and
  // never doubled.
  if (!subscribed_) {
    // What the shop granted may make a purchase affordable now.
    ShopHandler::OnShopClosed.Subscribe(EventHandler<void()>::Bind(this, &CustomizationHandler::ToggleUpgradeButton));
    ShopHandler::OnShopClosed.Subscribe(EventHandler<void()>::Bind(this, &CustomizationHandler::ToggleUnlockButton));
    subscribed_ = true;
  }
  // The delayed run reads selectedCharacterIndex when it fires, so it draws whichever character is
  // viewed by then, including one Start took over from the reward panel.
  Invoke("SetupUI", 0.1f);
  CoverMenu(true);
  AnalyticsHandler::LogDesignEvent("Customization:Open");
  MenuCharAnimHandler::OpenCharacterCustomization(true);
}

void CustomizationHandler::OnDisable() {
  if (!subscribed_) return;
  ShopHandler::OnShopClosed.Unsubscribe(EventHandler<void()>::Bind(this, &CustomizationHandler::ToggleUpgradeButton));
  ShopHandler::OnShopClosed.Unsubscribe(EventHandler<void()>::Bind(this, &CustomizationHandler::ToggleUnlockButton));
  subscribed_ = false;
}

void CustomizationHandler::Start() {
  // The reward panel names the catalogue index it offered; 0 is none.
  if (characterReward && characterReward->GetValue() > 0) {
    const int offered = characterReward->GetValue();
    if (charactersData && offered < charactersData->GetCharactersCount()) OnSelectionUpdate(offered);
    else engine::Log::Errorf("[Customization] the offered character {} is not in the catalogue", offered);
    // The offer is used up here; without the reset the next opening would jump to the same
    // character again.
    characterReward->SetValue(0);
  }
  if (!currencyHandler.get()) {
    // An animation handler inside this screen is preferred over one found elsewhere in the
    // runtime. With neither, FlyCharge only logs the charge.
    auto* own = GetComponentInChildren<CurrencyAnimationHandler>(true);
    currencyHandler = own ? own : runtime().FindObjectOfType<CurrencyAnimationHandler>();
  }
  UpdateCurrency();
  if (charactersData) {
    // All bars are scaled against this one range, taken from the catalogue, so the fills of
    // different characters can be compared.
    BarRange r = ComputeBarRange(*charactersData);
    minPowerUpValue = r.min;
    maxPowerUpValue = r.max;
  }
  // Names go by a cell's position in the list, while Setup uses the cell's own myCharacterIndex,
  // so the two have to agree for a tile to show the right name.
  for (size_t i = 0; i < customizationCells.size(); ++i)
    if (auto* c = customizationCells[i].get(); c && charactersData && int(i) < charactersData->GetCharactersCount())
      if (auto* t = c->characterName.get()) t->text = charactersData->GetCharacterName(int(i));
  bool shop = ShopAvailable();
  for (auto& b : shopButtons)
    if (auto* g = b.get()) g->SetActive(shop);
}

// Checks for the shop popup's template under the same path prefix the popup manager uses. Start
// hides the shop buttons on a negative answer, and Shop returns without opening anything.
bool CustomizationHandler::ShopAvailable() const {
  std::string path = PopupsManager::Instance ? PopupsManager::Instance->path : "Popups/";
  return engine::Templates::Has(path + std::string(PopupNameText(PopupName::Shop)));
}

const std::string& CustomizationHandler::Name(int index) const {
  // The function returns a reference, so the fallback must outlive the call; a temporary would
  // dangle.
  static const std::string none;
  if (!charactersData || index < 0 || index >= charactersData->GetCharactersCount()) return none;
  return charactersData->GetCharacterName(index);
}

bool CustomizationHandler::IsCharacterPurchased(int i) const {
  return playerInventoryManager && playerInventoryManager->IsCharacterPurchased(i);
}
bool CustomizationHandler::IsCharacterSelected(int i) const {
  return playerInventoryManager && playerInventoryManager->IsCharacterSelected(i);
}
bool CustomizationHandler::IsCharacterUnlockedByRAD(int i) const {
  return playerInventoryManager && playerInventoryManager->IsCharacterUnlockedByRad(i);
}
int CustomizationHandler::GetPlayerRank(int i) const {
  return playerInventoryManager ? playerInventoryManager->GetSpecificCharacterPowerUpIndex(i) : 0;
}

void CustomizationHandler::UpdateCurrency() {
  if (!playerInventoryManager) return;
  // A paid fly-in still on its way shows the balance as it was until its icons arrive.
  auto* fx = currencyHandler.get();
  int coins = playerInventoryManager->GetCoins() - (fx ? fx->PaidPending(CurrencyType::Coins) : 0);
  int gems = playerInventoryManager->GetGems() - (fx ? fx->PaidPending(CurrencyType::Gems) : 0);
  Write(_coinsText, std::to_string(coins));
  Write(_gemsText, std::to_string(gems));
}

// The order of the steps matters. SetupPowerUps refreshes powerUpIndex, which UpdateUI needs for
// the price. SetupPurchaseBtns shows the upgrade button for any owned character, and UpdateUI then
// hides it again at the last level or when the price is negative.
void CustomizationHandler::SetupUI() {
  for (auto& c : customizationCells)
    if (auto* cell = c.get()) cell->Setup();
  SetupPowerUps();
  SetupPurchaseBtns();
  UpdateUI();
  Write(characterNameText, Name(selectedCharacterIndex));
}

void CustomizationHandler::SetupPowerUps() {
  if (!charactersData || selectedCharacterIndex < 0 || selectedCharacterIndex >= charactersData->GetCharactersCount())
    return;
  // A character the player does not own is shown at its first level.
  powerUpIndex = IsCharacterPurchased(selectedCharacterIndex) ? GetPlayerRank(selectedCharacterIndex) : 0;
  // A rank beyond the catalogue's levels has no data to read, so the stat texts and bars keep what
  // they showed before.
  if (powerUpIndex >= charactersData->GetCharacterTotalPowers(selectedCharacterIndex)) return;
  powerUps = charactersData->GetPowerUp(selectedCharacterIndex, powerUpIndex);
  for (int k = 0; k < 4; ++k) {
    PlayerUpgrades u = kShown[k];
    Write(valueTexts[k], ValueText(powerUps, u));
    float fill = BarFill(StatValue(powerUps, u), StatValue(minPowerUpValue, u), StatValue(maxPowerUpValue, u), sliderValues);
    StartCoroutine(AnimateBar(bars[k], fill));
  }
  // Drops a preview still waiting from an earlier call, so quick browsing does not run it several
  // times over.
  StopCoroutine(previewRoutine_);
  previewRoutine_ = StartCoroutine(ShowPreviewSoon());
}

engine::Routine CustomizationHandler::ShowPreviewSoon() {
  co_await engine::WaitForSeconds{0.1f};
  ShowPreview();
}

void CustomizationHandler::ShowPreview() {
  if (!charactersData) return;
  const int levels = charactersData->GetCharacterTotalPowers(selectedCharacterIndex);
  // With 5 levels, index 3 previews index 4, while index 4 is the last and goes to the branch that
  // empties the previews.
  if (powerUpIndex < levels - 1) {
    nextPowerUp = charactersData->GetPowerUp(selectedCharacterIndex, powerUpIndex + 1);
    for (int k = 0; k < 4; ++k) {
      PlayerUpgrades u = kShown[k];
      Write(previewTexts[k], GainText(StatValue(powerUps, u), StatValue(nextPowerUp, u)));
      float fill = BarFill(StatValue(nextPowerUp, u), StatValue(minPowerUpValue, u), StatValue(maxPowerUpValue, u),
                           sliderValues);
      StartCoroutine(AnimateBar(previewBars[k], fill));
    }
  } else {
    for (int k = 0; k < 4; ++k) {
      Write(previewTexts[k], "");
      if (auto* b = previewBars[k].get()) b->fillAmount = 0;
    }
  }
}

// Moves the fill linearly from its present value to the target in unscaled time. The image can be
// destroyed between two frames, so the reference is resolved again after each wait. Both exits
// after the increment lower animating_ again, which keeps the count balanced.
engine::Routine CustomizationHandler::AnimateBar(engine::Ref<engine::ui::Image> bar, float target) {
  auto* b = bar.get();
  if (!b) co_return;
  ++animating_;
  const float from = b->fillAmount;
  float t = 0;
  while (t < sliderDuration) {
    co_await engine::NextFrame{};
    t += engine::Time::unscaledDeltaTime();
    auto* img = bar.get();
    if (!img) {
      --animating_;
      co_return;
    }
    // Going from 0.2 to 0.8 with half of sliderDuration gone gives 0.5; the min stops a long last
    // frame from overshooting the target.
    img->fillAmount = from + (target - from) * std::min(1.f, t / sliderDuration);
  }
  // Lands on the exact target, and is the only step taken when sliderDuration is 0 or less.
  if (auto* img = bar.get()) img->fillAmount = target;
  --animating_;
}

// Hides the whole set first, then shows the buttons for one of three states: owned, unlocked
// through an ad, or locked. Starting from nothing keeps a button of the previously viewed
// character from lingering.
void CustomizationHandler::SetupPurchaseBtns() {
  for (auto* b : {&unlockBtn, &selectBtn, &upgradeBtn, &tryByRadUnlockedCharacter, &tryByRadLockedCharacter}) Show(*b, false);
  const int i = selectedCharacterIndex;
  // A negative price marks a character that gems cannot buy; a price of 0 still counts as for
  // sale.
  const bool forSale = charactersData && charactersData->GetCharacterUnlockingPrice(i) >= 0;
  if (IsCharacterPurchased(i)) {
    Show(upgradeBtn, true);
    Show(selectBtn, !IsCharacterSelected(i));
  } else if (IsCharacterUnlockedByRAD(i)) {
    Show(selectBtn, !IsCharacterSelected(i));
    Show(unlockBtn, forSale);
  } else {
    Show(tryByRadUnlockedCharacter, true);
    Show(unlockBtn, forSale);
  }
}

void CustomizationHandler::UpdateUI() {
  if (!charactersData) return;
  const int i = selectedCharacterIndex;
  const int price = charactersData->GetPowerUpgradePrice(i, powerUpIndex);
  // A negative price stands for "no upgrade to buy" and is written as 0.
  Write(updatePowerFee, std::to_string(std::max(0, price)));
  Write(unlockCharacterFee, std::to_string(std::max(0, charactersData->GetCharacterUnlockingPrice(i))));
  const bool owned = IsCharacterPurchased(i);
  Write(powerUpRankText, owned ? std::to_string(GetPlayerRank(i) + 1) : "1");
  const int levels = charactersData->GetCharacterTotalPowers(i);
  Show(upgradeBtn, owned && powerUpIndex < levels - 1 && price >= 0);
}

// Sets only whether the button responds and leaves its visibility to SetupPurchaseBtns and
// UpdateUI. Runs when the shop closes and when an upgrade fails for lack of coins.
void CustomizationHandler::ToggleUpgradeButton() {
  if (!charactersData || !playerInventoryManager) return;
  Interactable(upgradeBtn, playerInventoryManager->GetCoins() >=
                               charactersData->GetPowerUpgradePrice(selectedCharacterIndex, powerUpIndex));
}

void CustomizationHandler::ToggleUnlockButton() {
  if (!charactersData || !playerInventoryManager) return;
  Interactable(unlockBtn, playerInventoryManager->GetGems() >= charactersData->GetCharacterUnlockingPrice(selectedCharacterIndex));
}

// Changes the view only: listeners of the event learn which character is being looked at, while
// the inventory's current one stays until SelectCharacter or UpdatePowerUp changes it.
void CustomizationHandler::OnSelectionUpdate(int characterIndex) {
  selectedCharacterIndex = characterIndex;
  if (updateCurrentCharacter) updateCurrentCharacter->Raise(characterIndex);
  SetupUI();
}

void CustomizationHandler::Play(const SoundMetaData& s) {
  if (auto* m = SoundManager::Instance) m->PlaySound(s);
}

void CustomizationHandler::ShowVfx(UiCharVfxType type) {
  // Calls go over a snapshot, so a handler that subscribes or unsubscribes does not disturb the
  // loop.
  auto list = ShowUiCharVfx.Snapshot();
  for (auto& h : *list) h(type);
}

void CustomizationHandler::SelectCharacter() {
  Click();
  Play(selectSfx);
  ShowVfx(UiCharVfxType::Select);
  // Must come before SetupUI, whose tiles and buttons ask the inventory who is selected.
  if (playerInventoryManager) playerInventoryManager->UpdateCurrentCharacter(selectedCharacterIndex);
  if (updateCurrentCharacter) updateCurrentCharacter->Raise(selectedCharacterIndex);
  AnalyticsHandler::LogDesignEvent("Customization:" + Name(selectedCharacterIndex) + ":Selected");
  SetupUI();
}

// Expects the inventory to be charged already: it only shows and reports the payment. A price of 0
// has nothing to fly and takes the logging branch, as does a screen without an animation handler.
void CustomizationHandler::FlyCharge(CurrencyType type, int price, CurrencyPlacement placement) {
  auto* fx = currencyHandler.get();
  const bool coins = type == CurrencyType::Coins;
  if (fx && price > 0) {
    fx->AnimatePaidCurrency(type, Screen(coins ? coinsStart : gemsStart), Screen(coins ? coinsTarget : gemsTarget), price,
                            placement, true, Type);
  } else if (playerInventoryManager) {
    // No fly-in on this screen: the charge still reaches analytics.
    playerInventoryManager->LogResourceEvent(type, -price, placement);
  }
  // Comes after the fly-in has been started, so that PaidPending can take it into account in the
  // balance shown.
  UpdateCurrency();
}

void CustomizationHandler::UnlockCharacter() {
  Click();
  if (!playerInventoryManager || !charactersData) return;
  const int i = selectedCharacterIndex;
  const int price = charactersData->GetCharacterUnlockingPrice(i);
  // Also keeps a repeated press from adding the same character to the inventory twice.
  if (price < 0 || IsCharacterPurchased(i)) return;
  const std::string& name = Name(i);
  if (playerInventoryManager->GetGems() < price) {
    // The button can be pressed without enough gems, since the end of a purchase lock enables it
    // whatever the balance; this turns it off again.
    ToggleUnlockButton();
    Toast::Show("Not Enough Gems");
    engine::Log::Debug("Not enough Coins");
    AnalyticsHandler::LogDesignEvent("Customization:UnlockByCurrency:NotEnoughCoins:" + name);
    return;
  }
  auto* inv = playerInventoryManager.get();
  // The grant is passed along as a callback, so payment and the new entry at rank 0 are handled in
  // one call. On failure the method stops before any animation, sound or event.
  if (!inv->Purchase(CurrencyType::Gems, price, [inv, i] { inv->playerInventory.characters.emplace_back(i, 0); })) {
    Toast::Show(kNotSavedText);
    return;
  }
  // A character on trial that is bought stays: the trial's end must not take it off the player.
  if (inv->IsCharacterUnlockedByRad(i)) {
    // Read before the trial is cleared, because clearing it can change the answer.
    const bool selected = inv->IsCharacterSelected(i);
    inv->characterUnlockedByRAD.characterIndex = -1;
    if (selected) inv->UpdateCurrentCharacter(i);
  }
  FlyCharge(CurrencyType::Gems, price, CurrencyPlacement::CharacterUnlock);
  // SetupUI afterwards touches visibility only, so the lock on the buttons holds.
  LockPurchaseButtons();
  SetupUI();
  Play(unlockSfx);
  ShowVfx(UiCharVfxType::Unlock);
  AnalyticsHandler::LogDesignEvent("Customization:UnlockByCurrency:" + name);
}

void CustomizationHandler::UpdatePowerUp() {
  Click();
  if (!playerInventoryManager || !charactersData) return;
  const int i = selectedCharacterIndex;
  if (!IsCharacterPurchased(i)) return;
  // An upgrade also selects the character it raises.
  playerInventoryManager->UpdateCurrentCharacter(i);
  if (updateCurrentCharacter) updateCurrentCharacter->Raise(i);
  // Read again from the inventory, so the level check and the price go by the stored rank and not
  // by what was last drawn.
  powerUpIndex = GetPlayerRank(i);
  const int levels = charactersData->GetCharacterTotalPowers(i);
  const int price = charactersData->GetPowerUpgradePrice(i, powerUpIndex);
  const std::string& name = Name(i);
  // With 5 levels the highest index is 4, so a character at index 4 stops here before any coins
  // are compared.
  if (powerUpIndex >= levels - 1 || price < 0) return;  // the last level has no upgrade
  if (playerInventoryManager->GetCoins() < price) {
    ToggleUpgradeButton();
    Toast::Show("Not Enough Coins");
    engine::Log::Debug("Not Enough Coins");
    AnalyticsHandler::LogDesignEvent("Customization:Upgrade:NotEnoughCoins:" + name);
    return;
  }
  auto* inv = playerInventoryManager.get();
  // The entry is found by its characterIndex because unlocking appends to this list: its positions
  // follow the order of purchase, not the catalogue.
  if (!inv->Purchase(CurrencyType::Coins, price, [inv, i] {
        for (auto& c : inv->playerInventory.characters)
          if (c.characterIndex == i) ++c.powerUpIndex;
      })) {
    Toast::Show(kNotSavedText);
    return;
  }
  FlyCharge(CurrencyType::Coins, price, CurrencyPlacement::UpgradePowerUp);
  LockPurchaseButtons();
  SetupUI();
  Play(upgradeSfx);
  ShowVfx(UiCharVfxType::Upgrade);
  // The rank is read after the purchase, so the event carries the new one, counted from 0: the
  // first upgrade logs 1.
  AnalyticsHandler::LogDesignEvent("Customization:Upgrade:" + name + ":" + std::to_string(GetPlayerRank(i)));
}

// Stops both buttons from responding for buttonLockSeconds after a purchase, so a quick second tap
// does not pay for another level.
void CustomizationHandler::LockPurchaseButtons() {
  Interactable(unlockBtn, false);
  Interactable(upgradeBtn, false);
  StartCoroutine(UnlockPurchaseButtons(buttonLockSeconds));
}

engine::Routine CustomizationHandler::UnlockPurchaseButtons(float seconds) {
  co_await engine::WaitForSecondsRealtime{seconds};
  // Both come back regardless of the balance, which is why UnlockCharacter and UpdatePowerUp
  // compare it themselves.
  Interactable(unlockBtn, true);
  Interactable(upgradeBtn, true);
}

void CustomizationHandler::UnlockCharactersByRad() {
  Click();
  const int i = selectedCharacterIndex;
  const std::string name = Name(i);
  MediationHandler* m = MediationHandler::Instance;
  if (!m || !m->IsRewardedAdReady()) {
    Toast::Show("Ad Not Available");
    AnalyticsHandler::LogDesignEvent("Customization:UnlockByRad:AdNotAvailable:" + name);
    return;
  }
  m->SetRewardedPlacement(RewardedPlacement::CharacterUnlock);
  // The screen may be gone by the time the ad pays out. The callback therefore holds its own
  // copies of the inventory handle, the index and the name, and reaches the screen only through a
  // Ref it checks: the character is granted either way, and only the redraw, effect and sound are
  // dropped.
  engine::Ref<CustomizationHandler> self(this);
  auto inv = playerInventoryManager;
  // Runs only when the ad paid out; an ad closed early never calls it.
  m->ShowRewardedVideo([self, inv, i, name] {
    if (inv) {
      inv->UpdateCurrentCharacter(0);
      inv->UpdateCharacterByRad(i);
    }
    AnalyticsHandler::LogDesignEvent("Customization:UnlockByRad:" + name);
    auto* h = self.get();
    if (!h) return;
    h->SetupUI();
    h->ShowVfx(UiCharVfxType::Unlock);
    h->Play(h->unlockSfx);
  });
}

void CustomizationHandler::GoBack() {
  Click();
  // Listeners may still be showing a character that was only browsed; this returns them to the
  // inventory's current one.
  if (updateCurrentCharacter && playerInventoryManager)
    updateCurrentCharacter->Raise(playerInventoryManager->GetCurrentCharacterIndex());
  CoverMenu(false);
  if (onMainMenuActive) onMainMenuActive->Raise(true);
  // The menu's own balances catch up with fly-ins that had not arrived yet.
  if (updateCurrency) updateCurrency->Invoke();
  MenuCharAnimHandler::OpenCharacterCustomization(false);
  AnalyticsHandler::LogDesignEvent("Customization:Closed");
  runtime().Destroy(&gameObject());
}

void CustomizationHandler::Shop(int currency) {
  Click();
  // Written before ShowPopup, so the value is already in place when the shop comes up.
  if (currencyToOpen) currencyToOpen->SetValue(currency);
  if (!ShopAvailable()) return;
  if (auto* popups = PopupsManager::Instance) {
    popups->ShowPopup(PopupName::Shop);
  }
}
