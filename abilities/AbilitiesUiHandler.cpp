/*
 * Runs the popup that offers abilities before a match. Awake and OnEnable subscribe it to the
 * shared events; Start notes the balances, spawns a card for each drawn ability and asks for a
 * rewarded ad if a card shows its ad button. The player leaves through BackToMenu, which gives
 * back what was spent since opening, through LooseIt, which goes on without an ability, or through
 * Shop; each of them destroys the popup object. With autoPickAfter set, Update makes the choice
 * itself.
 */
#include "abilities/AbilitiesUiHandler.h"

#include <random>
#include <string>

#include "abilities/SetupAbility.h"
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
#include "frontend/PopupsManager.h"
#include "preferences/PreferenceHandler.h"
#include "progression/PlayerInventoryManager.h"
#include "services/AnalyticsHandler.h"
#include "services/MediationHandler.h"

using namespace engine;
using BaseArchitecture::Events::EventHandler;

namespace abilities {

bool FirstMatchStarted() { return PreferenceHandler::MenuFirstTime.Get() != 0; }

// The lobby is used only when a PopupsManager exists and its matchmaking template is registered;
// otherwise the match scene is loaded directly.
void OpenMatchMaking(Runtime& rt) {
  PopupsManager* popups = PopupsManager::Instance;
  std::string path = popups ? popups->path : "Popups/";
  if (popups && Templates::Has(path + std::string(PopupNameText(PopupName::MatchMaking)))) {
    popups->ShowPopup(PopupName::MatchMaking);
    return;
  }
  // Builds without the lobby go straight into the match.
  static bool told = false;
  // The static flag limits this message to once per run of the program, however often the popup is
  // used.
  if (!told) Log::Info("[Abilities] no matchmaking lobby in this build: going straight into the match");
  told = true;
  rt.scenes().LoadScene(std::string(LoadSceneText(LoadScene::Blastara)));
}

}  // namespace abilities

namespace {
void Click() {
  if (auto* sound = SoundManager::Instance) sound->ButtonClickSound();
}
void Raise(const std::shared_ptr<BaseArchitecture::Events::GameEvent>& e) {
  if (e) e->Invoke();
}
}  // namespace

void AbilitiesUiHandler::Awake() {
  Subscribe(true);
  AnalyticsHandler::LogDesignEvent("Abilities:Show");
}
void AbilitiesUiHandler::OnEnable() { Subscribe(true); }
void AbilitiesUiHandler::OnDisable() { Subscribe(false); }

// Awake and OnEnable both ask for a subscription; the flag turns the second request into a no-op,
// so each event calls its handler once. No handler is stored: removal binds the same object and
// method again, so both branches must list the same pairs.
void AbilitiesUiHandler::Subscribe(bool on) {
  if (on == subscribed_) return;
  subscribed_ = on;
  auto fade = EventHandler<void()>::Bind(this, &AbilitiesUiHandler::FadeOutBtn);
  auto destroy = EventHandler<void()>::Bind(this, &AbilitiesUiHandler::DestroyAbilitiesUi);
  auto currencyChanged = EventHandler<void()>::Bind(this, &AbilitiesUiHandler::UpdateCurrency);
  if (on) {
    if (fadeoutLooseIt) fadeoutLooseIt->Handler.Subscribe(fade);
    if (destroyAbilitiesUi) destroyAbilitiesUi->Handler.Subscribe(destroy);
    if (updateCurrency) updateCurrency->Handler.Subscribe(currencyChanged);
  } else {
    if (fadeoutLooseIt) fadeoutLooseIt->Handler.Unsubscribe(fade);
    if (destroyAbilitiesUi) destroyAbilitiesUi->Handler.Unsubscribe(destroy);
    if (updateCurrency) updateCurrency->Handler.Unsubscribe(currencyChanged);
  }
}

// The order matters. Balances are cached before a card exists that could spend them, because
// BackToMenu refunds against these values. AbilityOnboarding comes before SpawnAbilities, which
// may have to show the skip button again, and PreloadAd comes last because it looks through the
// spawned cards.
void AbilitiesUiHandler::Start() {
  startedAt_ = Time::unscaledTime();
  if (playerInventoryManager) {
    cachePlayerCoins = playerInventoryManager->GetCoins();
    cachePlayerGems = playerInventoryManager->GetGems();
  }
  AbilityOnboarding();
  UpdateCurrency();
  SpawnAbilities();
  PreloadAd();
  if (menuCharacterToggle) menuCharacterToggle->Raise(false);
}

// Nothing else on the menu asks for a rewarded ad: fetch one now if a card may need it, so the
// first tap on "watch" does not have to fail.
void AbilitiesUiHandler::PreloadAd() {
  MediationHandler* m = MediationHandler::Instance;
  if (!m || m->IsRewardedAdReady()) return;
  // One card with a visible ad button is enough: a single request is made and the search ends.
  for (auto& c : cards_)
    if (SetupAbility* card = c.get(); card && card->rAdBtn.get() && card->rAdBtn->activeSelf()) {
      m->LoadRewardedVideo();
      return;
    }
}

void AbilitiesUiHandler::AbilityOnboarding() {
  if (abilities::FirstMatchStarted()) return;
  // The first offer is free: nothing to skip, leave or count.
  for (auto* g : {looseIt.get(), backBtn.get(), currency.get()})
    if (g) g->SetActive(false);
}

void AbilitiesUiHandler::UpdateCurrency() {
  if (!playerInventoryManager) return;
  if (auto* t = coins.get()) t->text = std::to_string(playerInventoryManager->GetCoins());
  if (auto* t = gems.get()) t->text = std::to_string(playerInventoryManager->GetGems());
}

void AbilitiesUiHandler::SpawnAbilities() {
  if (!abilitiesMeta) {
    Log::Error("[Abilities] no ability table: nothing to offer");
    // Even a first-time player must be able to go on without a card.
    if (auto* g = looseIt.get()) g->SetActive(true);
    return;
  }
  // A preset drawSeed makes the offer repeatable; without one, each call takes a new seed from the
  // system's random source.
  uint32_t seed = drawSeed ? *drawSeed : std::random_device{}();
  selectedAbilities.clear();
  for (int i : DrawAbilityOffer(*abilitiesMeta, seed)) selectedAbilities.push_back(abilitiesMeta->allAbilities[size_t(i)]);
  Transform* parent = abilitySpawnParent.get() ? &abilitySpawnParent->transform() : &transform();
  for (const Ability& a : selectedAbilities) {
    GameObject* go = Templates::Instantiate(abilityCardTemplate, parent);
    auto* card = go ? go->GetComponent<SetupAbility>() : nullptr;
    // A card that fails to spawn is left out, so cards_ can be shorter than selectedAbilities and
    // an index into one need not fit the other. AutoChoice therefore asks the card itself for its
    // ability.
    if (!card) {
      Log::Errorf("[Abilities] the card template '{}' has no card on it", abilityCardTemplate);
      continue;
    }
    card->SetupAbilityUi(a.abilityType);
    card->SetOverly(overly.get());
    card->SetStartingPositionOfAnimation(spawnCoinsAnimationPosition.get(), spawnGemsAnimationPosition.get());
    cards_.push_back(card);
  }
}

// Before the first match the first live card with an ability wins, whatever its price. Later the
// balance in the card's own currency must cover it: with 120 coins and 4 gems, cards at 200 coins,
// 5 gems and 100 coins give index 2. Without an inventory manager the result is -1.
int AbilitiesUiHandler::AutoChoice() const {
  for (size_t i = 0; i < cards_.size(); ++i) {
    SetupAbility* c = cards_[i].get();
    const Ability* a = c ? c->ability() : nullptr;
    if (!a || !playerInventoryManager) continue;
    int balance = a->currencyType == CurrencyType::Gems ? playerInventoryManager->GetGems() : playerInventoryManager->GetCoins();
    if (!abilities::FirstMatchStarted() || balance >= a->price) return int(i);
  }
  return -1;
}

void AbilitiesUiHandler::Update() {
  // Unscaled time keeps the countdown running when game time is slowed or paused. autoPicked_ is
  // set before anything else is decided, so the popup acts by itself at most once.
  if (autoPickAfter <= 0 || autoPicked_ || Time::unscaledTime() - startedAt_ < autoPickAfter) return;
  autoPicked_ = true;
  if (auto* o = overly.get(); o && o->activeSelf()) return;  // someone chose already
  int pick = AutoChoice();
  Log::Debugf("[Abilities] autoplay {}", pick < 0 ? std::string("skips the offer") : "takes card " + std::to_string(pick));
  if (pick < 0) {
    LooseIt();
    return;
  }
  // AutoChoice returns an index only for a live card that has an ability, which is why the card is
  // used here without a null check.
  SetupAbility* card = cards_[size_t(pick)].get();
  if (const Ability* a = card->ability()) card->EquipedSelectedAbility(a->abilityType, a->price, a->currencyType);
}

void AbilitiesUiHandler::BackToMenu() {
  Click();
  AnalyticsHandler::LogDesignEvent("Abilities:Back");
  if (menuCharacterToggle) menuCharacterToggle->Raise(true);
  Raise(onMenuTutorial);
  if (playerInventoryManager) {
    // Each currency is compared with its balance at opening. Opening with 500 coins and leaving
    // with 380 gives 120 back; a balance that stayed level or grew is left as it is.
    int coinsNow = playerInventoryManager->GetCoins(), gemsNow = playerInventoryManager->GetGems();
    if (coinsNow < cachePlayerCoins)
      playerInventoryManager->UpdateCoins(cachePlayerCoins - coinsNow, CurrencyPlacement::UnequipAbility);
    if (gemsNow < cachePlayerGems)
      playerInventoryManager->UpdateGems(cachePlayerGems - gemsNow, CurrencyPlacement::UnequipAbility);
  }
  // The spending has just been returned, so the cached payment must go too; left in place, the
  // lobby could refund it a second time.
  if (cacheAbilityCurrency) cacheAbilityCurrency->SetValue(0);
  DestroyAbilitiesUi();
}

void AbilitiesUiHandler::LooseIt() {
  Click();
  AnalyticsHandler::LogDesignEvent("Abilities:LoseIt");
  // Overwrites an ability the profile may still hold from earlier, so that AbilitiesManager equips
  // nothing. It has to happen before OpenMatchMaking, which may load the match scene at once.
  if (playerInventoryManager) playerInventoryManager->SetAbility(AbilityType::None);
  abilities::OpenMatchMaking(runtime());
  if (menuCharacterToggle) menuCharacterToggle->Raise(true);
  Raise(onMenuTutorial);
  Raise(OnMenuDisable);
  DestroyAbilitiesUi();
}

void AbilitiesUiHandler::Shop(int currencyType) {
  if (auto* o = overly.get(); o && o->activeSelf()) return;  // an equip is under way
  // Set before the popup is shown, so the requested currency is already in the shared variable
  // when the shop opens.
  if (currencyToOpen) currencyToOpen->SetValue(currencyType);
  DestroyAbilitiesUi();
  if (auto* popups = PopupsManager::Instance) popups->ShowPopup(PopupName::Shop);
  AnalyticsHandler::LogDesignEvent("Abilities:ShopOpen");
}

void AbilitiesUiHandler::FadeOutBtn() {
  if (auto* g = looseIt.get()) g->SetActive(false);
}

void AbilitiesUiHandler::DestroyAbilitiesUi() { runtime().Destroy(&gameObject()); }
