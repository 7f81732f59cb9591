#pragma once
#include <memory>
#include <string>

#include "bombs/BombTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class InteractionHandler;
class HealthManager;
class WeaponController;
class IceCubeVfx;
struct SoundMetaData;

// The base of every combatant (the human player, bots, onboarding bots): the hit entry points
// that bombs and bullets call, freezing, the bomb-burst counters and the health a killer regains.
class Controller : public engine::Component {
 public:
  bool isKilled = false;
  InteractionHandler* MyInteractionHandler = nullptr;
  HealthManager* myHealthManager = nullptr;
  WeaponController* myWeaponController = nullptr;
  std::shared_ptr<SoundMetaData> soundData;
  bool isFreeze = false;
  IceCubeVfx* iceCubeVfx = nullptr;
  int bombsToEquip = 1;
  int casheBombsEquip = 0;
  int healthRegeneratePercentage = 0;
  // Who hit this combatant last and with what ("Regular", "Ice", "Stinger", "Bullet"), so an
  // elimination can be told; set by whatever delivers the hit, before the hit entry point.
  engine::Ref<Controller> lastHitBy;
  std::string lastHitWith;

  Controller();

  virtual void OnHealthCollected(int healAmount) = 0;
  virtual void OnWeaponEquiped(BombTypes bombType) = 0;
  virtual void OnExplosiveBombHit(float damage, bool bullet, Controller* bombOwner) = 0;
  // The base body freezes: FreezeCharacter, disarm, and (re)schedule "UnFreezeCharacter".
  virtual void OnIceBombHit(float damage, float freezeTime, Controller* bombOwner);
  virtual void OnDisableWeapon() = 0;
  virtual void FreezeCharacter() = 0;
  virtual void UnFreezeCharacter() = 0;

  // Remembers who is hitting this combatant and with what, just before a hit entry point runs.
  void NoteHit(Controller* by, const char* with) {
    lastHitBy = by;
    lastHitWith = with;
  }

  bool IsWeaponEquiped() const;
  void MoreBombsToEquip(int amount) { bombsToEquip = amount; }
  void SetHealthRegeneratePercentage(int percentage) { healthRegeneratePercentage = percentage; }
  void RegenerateHealth();
  void ApplyHealthAbility() { RegenerateHealth(); }
};
