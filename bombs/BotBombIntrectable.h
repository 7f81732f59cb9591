#pragma once
#include "bombs/BombTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class WeaponController;

// The arming switch of a bot rig, for event responses set up in scenes.
class BotBombIntrectable : public engine::Component {
 public:
  engine::Ref<engine::GameObject> playerProjectile, circleProjectile, cannonInterface, detectPlayer;
  WeaponController* weaponController = nullptr;
  bool fireActive = false;
  void EnableFire(BombTypes toPick);
  void DisableBotFire();
};
