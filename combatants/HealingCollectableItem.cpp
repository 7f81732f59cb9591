/*
 * Supplies the kit's heal amount and removes the kit once it is taken. OnCollected leaves an
 * effect behind, takes the kit off the match's list and destroys the object.
 */
#include "combatants/HealingCollectableItem.h"

#include <algorithm>

#include "architecture/db/DBInt.h"
#include "engine/core/Runtime.h"
#include "match/GameManager.h"
#include "services/AnalyticsHandler.h"

using namespace engine;

void HealingCollectableItem::Awake() {
  if (auto* a = arrow.get()) a->SetActive(false);
}

int HealingCollectableItem::HealAmount() {
  // At level 2 the larger amount is stored in the field, and each call logs the event.
  if (onBoardingLevel && onBoardingLevel->Value == 2) {
    healAmount = 50;
    AnalyticsHandler::LogDesignEvent("Tutorial:HealthCollection");
  }
  return healAmount;
}

void HealingCollectableItem::OnCollected() {
  if (Templates::Has(healingSerum)) {
    GameObject* fx = Templates::Instantiate(healingSerum);
    fx->transform().SetPosition(transform().position());
  }
  // Levels above 3 are those at which HealthManager lists its kits with the match, so only then is
  // there an entry to remove. This happens before Destroy so the list keeps no reference to a dead
  // kit.
  if (onBoardingLevel && onBoardingLevel->Value > 3)
    if (auto gm = GameManager::Instance) {
      auto& kits = gm->healingKits;
      GameObject* self = &gameObject();
      kits.erase(std::remove_if(kits.begin(), kits.end(), [self](const Ref<GameObject>& k) { return k.get() == self; }),
                 kits.end());
    }
  runtime().Destroy(&gameObject());
}

void HealingCollectableItem::OnTutorialArrowEnable() {
  if (auto* a = arrow.get()) a->SetActive(true);
}
