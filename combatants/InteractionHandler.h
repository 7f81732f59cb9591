#pragma once
#include <memory>

#include "audio/SoundMetaData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace BaseArchitecture::Variables {
class DBInt;
}
class Controller;
class Collectable;

// The combatant's pickup trigger: touching a kit heals, touching a pad arms the weapon.
class InteractionHandler : public engine::Component {
 public:
  Controller* controller = nullptr;  // its owner
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel;
  engine::Ref<Collectable> interactedCollectable;
  SoundMetaData PickUpHealth;
  SoundMetaData PickUpBomb;

  void OnTriggerEnter(engine::Collider& other) override;
  // The pickup step itself, for a collectable however it was reached.
  void Interact(Collectable& collectable);
};
