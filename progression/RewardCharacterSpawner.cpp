/*
 * Shows the model of whichever character index the updateCurrentCharacter event delivers, while
 * the component is enabled. Show removes the previous model, records the index, then has
 * TransferAvatar run before any animator overrides are applied.
 */
#include "progression/RewardCharacterSpawner.h"

#include "architecture/events/GameEventWithParam.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "progression/CharactersData.h"

using BaseArchitecture::Events::EventHandler;

void RewardCharacterSpawner::OnEnable() {
  // The flag keeps repeated enables from subscribing twice, and lets OnDisable skip an event it
  // never joined.
  if (subscribed_ || !updateCurrentCharacter) return;
  updateCurrentCharacter->Handler.Subscribe(EventHandler<void(int)>::Bind(this, &RewardCharacterSpawner::Show));
  subscribed_ = true;
}

void RewardCharacterSpawner::OnDisable() {
  if (!subscribed_) return;
  updateCurrentCharacter->Handler.Unsubscribe(EventHandler<void(int)>::Bind(this, &RewardCharacterSpawner::Show));
  subscribed_ = false;
}

void RewardCharacterSpawner::Show(int index) {
  // Checked before anything is removed, so a bad index leaves the current model in place.
  if (!charactersData || index < 0 || index >= charactersData->GetCharactersCount()) return;
  if (auto* old = modelInstance.get()) {
    old->SetActive(false);
    runtime().Destroy(old);
  }
  modelInstance = {};
  characterIndex = index;
  if (!TransferAvatar()) return;
  if (auto* anim = baseAnimator.get(); anim && size_t(index) < animatorOverrideControllers.size())
    anim->SetOverrides(animatorOverrideControllers[size_t(index)]);
}
