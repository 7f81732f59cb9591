/*
 * Dresses the player's body in the selected character, then outlines the model and moves the bombs
 * to its weapon socket. The outline and socket steps need the modelInstance that TransferAvatar
 * sets, so they are skipped when it returns false.
 */
#include "progression/CharacterSpawner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "progression/ModelInfo.h"
#include "progression/ModelOutline.h"
#include "progression/PlayerInventoryManager.h"

void CharacterSpawner::Start() { SetCharacterSkin(); }

void CharacterSpawner::SetCharacterSkin() {
  // Without an inventory manager, characterIndex keeps its set value.
  if (playerInventoryManager) characterIndex = playerInventoryManager->GetCurrentCharacterIndex();
  if (!TransferAvatar()) return;
  engine::GameObject* model = modelInstance.get();
  auto* outline = model->AddComponent<ModelOutline>();
  outline->outlineColor = characterOutlineColor;
  outline->outlineWidth = outlineWidth;
  outline->Refresh();
  if (auto* info = model->GetComponent<ModelInfo>(); info && info->GetWeaponSocket() && bombsInHand) {
    bombsInHand->transform().SetParent(&info->GetWeaponSocket()->transform(), false);
    bombsInHand->transform().SetLocalPosition(engine::Vec3(0));
  }
}
