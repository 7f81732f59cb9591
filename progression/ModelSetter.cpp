/*
 * Picks the character a bot wears, puts the model on, hides the bare body and moves the bombs to
 * the model's hand. If TransferAvatar fails, the bare body stays visible.
 */
#include "progression/ModelSetter.h"

#include "engine/core/GameObject.h"
#include "progression/ModelInfo.h"
#include "progression/PlayerCardsSO.h"

void ModelSetter::Start() { SetCharacterSkin(); }

int ModelSetter::ChooseIndex() {
  if (!playerCardsSo) return characterIndex;
  int level = onBoardingLevel ? onBoardingLevel->Value : 4;
  if (level >= 4) return playerCardsSo->GetModelIndex();
  if (level == 1 && onboardingStep && onboardingStep() == 3) return 3;
  int idx = playerCardsSo->GetModelIndex();
  // Below level 4, character 1 is passed over by drawing once more, which also advances the
  // sequence the other bots draw from.
  if (idx == 1) idx = playerCardsSo->GetModelIndex();
  return idx;
}

void ModelSetter::SetCharacterSkin() {
  characterIndex = ChooseIndex();
  if (!TransferAvatar()) return;
  for (auto& part : hideWhenDressed)
    if (auto* c = part.get()) c->SetEnabled(false);
  if (auto* info = modelInstance->GetComponent<ModelInfo>(); info && info->GetWeaponSocket() && bombsInHand) {
    bombsInHand->transform().SetParent(&info->GetWeaponSocket()->transform(), false);
    bombsInHand->transform().SetLocalPosition(engine::Vec3(0));
  }
}
