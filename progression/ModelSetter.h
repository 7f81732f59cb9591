#pragma once
#include <functional>
#include <memory>

#include "architecture/db/DBInt.h"
#include "engine/core/Handle.h"
#include "progression/CharacterModelData.h"

class PlayerCardsSO;

// A bot's body: wears the character the lobby drew for it and carries its bombs in the model's
// hand.
class ModelSetter : public CharacterModelData {
 public:
  std::shared_ptr<PlayerCardsSO> playerCardsSo;
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel;
  std::function<int()> onboardingStep;  // the onboarding manager's step, when there is one
  engine::Ref<engine::GameObject> bombsInHand;
  // Renderers of the bare body switched off once a model is on (the placeholder capsule, visor).
  std::vector<engine::Ref<engine::Component>> hideWhenDressed;

  void Start() override;
  void SetCharacterSkin() override;
  int GetCharacterIndex() const { return characterIndex; }
  // The index rule alone.
  int ChooseIndex();
};
