/*
 * Spots a character that has just come within reach and leads the player from the menu to it.
 * Leaving the menu stores the gem balance in the offer asset; the next menu start compares it with
 * the current balance, writes the index it finds into characterReward and opens the panel after a
 * delay. The panel reads that index: accepting leaves it set for customization to consume,
 * declining resets it to 0. The comparison rests on the offer asset surviving between two menu
 * visits.
 */
#include "frontend/CharacterRewardUiHandler.h"

#include <string>

#include "architecture/variables/Int.h"
#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "frontend/PopupName.h"
#include "frontend/PopupsManager.h"
#include "preferences/PreferenceHandler.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"

namespace {
std::string PopupResource(PopupName p) {
  std::string path = PopupsManager::Instance ? PopupsManager::Instance->path : "Popups/";
  return path + std::string(PopupNameText(p));
}
void Click() {
  if (auto* sound = SoundManager::Instance) sound->ButtonClickSound();
}
}  // namespace

void CharacterRewardOffer::Deserialize(const engine::AssetReader& r) {
  r.Require("showAfterSeconds", showAfterSeconds);
  // The negated form also rejects NaN, for which both comparisons are false.
  if (!(showAfterSeconds >= 0 && showAfterSeconds <= 30)) r.Fail("showAfterSeconds", "must lie between 0 and 30");
}

int CharacterRewardOffer::NewlyAffordable(const PlayerInventoryManager& profile, const CharactersData& catalogue,
                                          int gemsBefore) {
  const int gems = profile.GetGems();
  int best = 0, bestPrice = 0;
  // Index 0 is left out because it doubles as the answer for "nothing found".
  for (int i = 1; i < catalogue.GetCharactersCount(); ++i) {
    const int p = catalogue.GetCharacterUnlockingPrice(i);
    if (p <= 0 || profile.IsCharacterPurchased(i)) continue;  // free or owned: nothing to earn
    // With 100 gems before and 300 now, prices of 80, 150 and 250 give the 150 one: 80 could be
    // paid before, and 250 qualifies but costs more. On equal prices the lower index stays.
    if (p > gemsBefore && p <= gems && (best == 0 || p < bestPrice)) {
      best = i;
      bestPrice = p;
    }
  }
  return best;
}

// --- the panel ----------------------------------------------------------------------------------

void CharacterRewardUiHandler::Start() {
  const int index = characterReward ? characterReward->Value : 0;
  if (!charactersData || index <= 0 || index >= charactersData->GetCharactersCount()) {
    // Opened with nothing to offer: an empty panel would only lead into customization blind.
    engine::Log::Warningf("[CharacterReward] no character to offer ({}); the panel closes", index);
    leaving_ = true;
    runtime().Destroy(&gameObject());
    return;
  }
  if (auto* img = portrait.get()) img->sprite = charactersData->GetCharacterSprite(index);
  if (auto* t = characterName.get()) t->text = charactersData->GetCharacterName(index);
  if (auto* t = price.get()) t->text = std::to_string(charactersData->GetCharacterUnlockingPrice(index));
}

void CharacterRewardUiHandler::CharacterSelectionPanel() {
  // Lets only the first press count, on either button, while the panel is going away.
  if (leaving_) return;
  leaving_ = true;
  Click();
  if (auto* popups = PopupsManager::Instance) popups->ShowPopup(PopupName::CharacterCustomization);
  runtime().Destroy(&gameObject());
}

void CharacterRewardUiHandler::Later() {
  if (leaving_) return;
  leaving_ = true;
  Click();
  if (characterReward) characterReward->SetValue(0);
  runtime().Destroy(&gameObject());
}

// --- when it is offered -------------------------------------------------------------------------

bool CharacterRewardTrigger::ScreensAvailable() {
  return engine::Templates::Has(PopupResource(PopupName::CharacterReward)) &&
         engine::Templates::Has(PopupResource(PopupName::CharacterCustomization));
}

void CharacterRewardTrigger::Start() {
  if (!offer || !profile || !catalogue || !characterReward) return;
  // Only what a match paid counts: the menu's own gifts and shop are on the balance it left with.
  const int before = offer->gemsWhenMenuLeft;
  // A negative balance means the menu has not been left yet in this run, so there is nothing to
  // compare with.
  const int index = before >= 0 ? CharacterRewardOffer::NewlyAffordable(*profile, *catalogue, before) : 0;
  // Cleared ahead of the early returns below, so customization cannot open on a character left
  // over from an earlier offer.
  characterReward->SetValue(0);
  if (index == 0) return;
  // The first menus belong to the guided hints; customization waits until a real match was played.
  if (PreferenceHandler::MenuFirstTime.Get() == 0) return;
  if (!ScreensAvailable()) {
    engine::Log::Debugf("[CharacterReward] character {} is affordable; no panel or customization in this build", index);
    return;
  }
  characterReward->SetValue(index);
  StartCoroutine(OpenPanel(offer->showAfterSeconds));
}

engine::Routine CharacterRewardTrigger::OpenPanel(float delay) {
  co_await engine::WaitForSecondsRealtime{delay};
  if (auto* popups = PopupsManager::Instance) popups->ShowPopup(PopupName::CharacterReward);
}

void CharacterRewardTrigger::OnDestroy() {
  if (offer && profile) offer->gemsWhenMenuLeft = profile->GetGems();
}

CharacterRewardTrigger* CharacterRewardTrigger::AddTo(engine::Runtime& rt) {
  // The fields are filled after AddComponent returns, so the offer depends on Start running later
  // than this; with any of them null, Start just returns.
  auto* t = rt.CreateObject("CharacterRewardOffer")->AddComponent<CharacterRewardTrigger>();
  auto& assets = rt.assets();
  t->offer = assets.Get<CharacterRewardOffer>("CharacterReward");
  t->profile = assets.Get<PlayerInventoryManager>("StartingProfile");
  t->catalogue = assets.Get<CharactersData>("Characters");
  t->characterReward = assets.Get<BaseArchitecture::Variables::Int>("Variables/characterReward");
  return t;
}
