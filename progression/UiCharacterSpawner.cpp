/*
 * Swaps the menu's character model on request. The updateCurrentCharacter event, the delayed
 * start-up coroutine and SetCharacterSkin all end in ShowCharacter, which retires the old model,
 * calls TransferAvatar for the new index, sets up the animator and then passes the index to
 * SetPlayerProps::transformIndex so that props follow.
 */
#include "progression/UiCharacterSpawner.h"

#include "architecture/events/GameEventWithParam.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"
#include "progression/SetPlayerProps.h"

using BaseArchitecture::Events::EventHandler;

void UiCharacterSpawner::OnEnable() {
  // The flag keeps a repeated enable from subscribing twice.
  if (subscribed_ || !updateCurrentCharacter) return;
  updateCurrentCharacter->Handler.Subscribe(EventHandler<void(int)>::Bind(this, &UiCharacterSpawner::OnUpdateCurrentCharacter));
  subscribed_ = true;
}

void UiCharacterSpawner::OnDisable() {
  if (!subscribed_) return;
  updateCurrentCharacter->Handler.Unsubscribe(EventHandler<void(int)>::Bind(this, &UiCharacterSpawner::OnUpdateCurrentCharacter));
  subscribed_ = false;
}

void UiCharacterSpawner::Start() { StartCoroutine(ShowSelectedSoon()); }

engine::Routine UiCharacterSpawner::ShowSelectedSoon() {
  co_await engine::WaitForSeconds{0.05f};
  // A screen that asked for a character meanwhile (one opened on a reward) keeps it.
  if (playerInventoryManager && !heard_) ShowCharacter(playerInventoryManager->GetCurrentCharacterIndex());
}

void UiCharacterSpawner::OnUpdateCurrentCharacter(int index) {
  heard_ = true;
  ShowCharacter(index);
}

void UiCharacterSpawner::ShowCharacter(int index) {
  // Checked before anything changes, so a bad index leaves the current model standing.
  if (!charactersData || index < 0 || index >= charactersData->GetCharactersCount()) {
    engine::Log::Errorf("{}: no character {} to show", gameObject().name(), index);
    return;
  }
  currentIndex = index;
  if (auto* old = modelInstance.get()) {
    // Gone at the end of the frame; out of sight and out of the layout now.
    old->SetActive(false);
    runtime().Destroy(old);
  }
  // Cleared by hand, because the destroyed object lasts until the end of the frame and the handle
  // could still find it.
  modelInstance = {};
  characterIndex = index;
  if (!TransferAvatar()) return;
  if (auto* anim = baseAnimator.get()) {
    if (size_t(index) < animatorOverrideControllers.size()) anim->SetOverrides(animatorOverrideControllers[size_t(index)]);
    if (anim->HasParameter("Grounded")) anim->SetBool("Grounded", true);
    if (!anim->IsInState(animName)) anim->Rebind();
  }
  // Reached only after a successful transfer; the loop walks a snapshot, not the live list.
  auto list = SetPlayerProps::transformIndex.Snapshot();
  for (auto& h : *list) h(index);
}

void UiCharacterSpawner::PlayRandomAniamtion() {
  auto* anim = baseAnimator.get();
  if (!anim || !anim->HasParameter("WinInt")) return;
  anim->SetInteger("WinInt", engine::Random::RangeInt(1, 3));
}
