/*
 * Paints one tile from the state its handler reports and passes a click back as a catalogue index.
 * The tile stores no selection itself, so it is current only after Setup has run again.
 */
#include "frontend/CharacterCustomizationCell.h"

#include <string>

#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "frontend/CustomizationHandler.h"

namespace {
void Active(const engine::Ref<engine::GameObject>& g, bool on) {
  if (auto* x = g.get()) x->SetActive(on);
}
}  // namespace

// Taken before any scaling, so repeated Setup calls enlarge the same base instead of growing the
// tile by 1.25 each time.
void CharacterCustomizationCell::Awake() { normalSize_ = transform().localScale(); }

void CharacterCustomizationCell::Setup() {
  auto* h = customizationHandler.get();
  if (!h) return;
  const int i = myCharacterIndex;
  transform().SetLocalScale(h->IsCharacterTemporarySelected(i) ? normalSize_ * 1.25f : normalSize_);
  Active(rankThumbnail, true);
  Active(lockedOverlay, false);
  if (h->IsCharacterPurchased(i)) {
    Active(newThumbnail, false);
    Active(selectedOverlay, h->IsCharacterSelected(i));
    // Ranks count from 0 in the inventory and from 1 on screen.
    if (auto* t = rankInfo.get()) t->text = std::to_string(h->GetPlayerRank(i) + 1);
  } else {
    Active(selectedOverlay, h->IsCharacterUnlockedByRAD(i) && h->IsCharacterSelected(i));
    Active(rankThumbnail, false);
    Active(newThumbnail, true);
  }
}

void CharacterCustomizationCell::OnSelect() {
  if (auto* s = SoundManager::Instance) s->PlaySound(buttonClickSound, transform().position());
  if (auto* h = customizationHandler.get()) h->OnSelectionUpdate(myCharacterIndex);
}
