/*
 * Shows the selected character's sprite in a UI image. Start subscribes ShowPlayerAvatar to the
 * selection event, then calls it with the inventory's current index, so both routes pass the same
 * range check. The subscribed_ flag keeps a second Start from subscribing twice.
 */
#include "progression/AvatarData.h"

#include "architecture/events/GameEventWithParam.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"

using BaseArchitecture::Events::EventHandler;

void AvatarData::Start() {
  if (updateCurrentCharacter && !subscribed_) {
    updateCurrentCharacter->Handler.Subscribe(EventHandler<void(int)>::Bind(this, &AvatarData::ShowPlayerAvatar));
    subscribed_ = true;
  }
  if (playerInventoryManager) ShowPlayerAvatar(playerInventoryManager->GetCurrentCharacterIndex());
}

void AvatarData::OnDestroy() {
  if (!subscribed_) return;
  // Built from the same object and method as in Start, so it names the subscription made there.
  updateCurrentCharacter->Handler.Unsubscribe(EventHandler<void(int)>::Bind(this, &AvatarData::ShowPlayerAvatar));
  subscribed_ = false;
}

void AvatarData::ShowPlayerAvatar(int index) {
  auto* image = avatarImage.get();
  if (!image || !charactersData) return;
  if (index < 0 || index >= charactersData->GetCharactersCount()) {
    engine::Log::Warningf("[Avatar] no character {} in the catalogue; the portrait stays", index);
    return;
  }
  image->sprite = charactersData->GetCharacterSprite(index);
  shown_ = index;
}
