#pragma once
#include <memory>
#include <string>

#include "abilities/IAbility.h"
#include "bombs/ShieldDeflector.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

class Controller;
class DeflectBombs;

// The shield's authored data.
class DeflectBombSO : public engine::DataAsset {
 public:
  static constexpr const char* kPath = "AbilitiesSOs/DeflectBomb/DeflectBombSO";

  std::string shield;                  // template of the shield object (carries a Shield)
  float shieldDisabledDuration = 3.f;  // seconds the shield stays down after a hit
  engine::Vec3 shieldPos{0, 1, 0.8f};  // relative to the combatant

  void Deserialize(const engine::AssetReader& r) override;
  const std::string& GetShield() const { return shield; }
  float GetShieldDisabledDuration() const { return shieldDisabledDuration; }
  engine::Vec3 GetShieldPos() const { return shieldPos; }
};

// On the shield object: what bombs and bullets strike. A hit takes the shield down through the
// ability that owns it.
class Shield : public ShieldDeflector {
 public:
  engine::Ref<DeflectBombs> deflectBombs;

  void SetParentController(DeflectBombs* owner);
  bool IsShieldActive() const;
  void OnBombHit();
  void StartShieldRoutine() override { OnBombHit(); }
};

// Puts a shield in front of the combatant; a hit takes it down for shieldDisabledDuration.
class DeflectBombs : public engine::Component, public IAbility {
 public:
  std::shared_ptr<DeflectBombSO> deflectBombSo;
  engine::Ref<Controller> playerController;
  engine::Ref<engine::GameObject> shieldObj;

  void SetData() override;
  // Hides the shield and shows it again after the authored pause. Every call starts its own
  // pause; the first pause to end brings the shield back.
  void StartShieldRoutine();

 private:
  engine::Routine ShieldDown(float seconds);
};
