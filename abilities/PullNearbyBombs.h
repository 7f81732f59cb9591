#pragma once
#include <memory>
#include <string>

#include "abilities/IAbility.h"
#include "audio/SoundMetaData.h"
#include "bombs/BombTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"

class Controller;
class PullNearbyBombs;

// The bomb magnet's authored data.
class PullNearbyBombsSO : public engine::DataAsset {
 public:
  static constexpr const char* kPath = "AbilitiesSOs/PullNearbyBombs/PullNearbyBombsSO";

  std::string fakeStinger, fakeIce, fakeRegular;  // templates of the flying bomb, one per kind
  std::string bombMagnet;                         // template of the magnet volume (carries a BombMagnet)
  engine::Vec3 spawnPos{0};                       // the magnet, relative to the combatant
  std::string magnetVfx;                          // template of the magnet effect

  void Deserialize(const engine::AssetReader& r) override;
  // The flying-bomb template of a kind; empty for any other kind.
  const std::string& GetFakeBomb(BombTypes kind) const;
  const std::string& GetBombMagnet() const { return bombMagnet; }
  engine::Vec3 GetSpawnPos() const { return spawnPos; }
  const std::string& GetMagnetVfx() const { return magnetVfx; }
};

// Pulls one nearby bomb pickup to the unarmed combatant, then waits for the combatant to throw.
class PullNearbyBombs : public engine::Component, public IAbility {
 public:
  static constexpr float kMagnetDelay = 3.1f;

  std::shared_ptr<PullNearbyBombsSO> pullNearbyBombsSo;
  engine::Ref<Controller> controller;
  engine::Ref<engine::GameObject> vfx;
  engine::Ref<engine::GameObject> magnet;
  bool canPullBomb = false;

  void SetData() override;
  void OnDisable() override;
  void EnableDisableVfx(bool on);
  void SetCanPullBomb(bool on) { canPullBomb = on; }
  bool GetCanPullBomb() const { return canPullBomb; }

 private:
  struct FireHandler;
  engine::Routine SpawnMagnet();
  void Unsubscribe();
  engine::Ref<Controller> subscribedTo_;
};

// The magnet volume around the combatant.
class BombMagnet : public engine::Component {
 public:
  engine::Ref<Controller> controller;
  engine::Ref<PullNearbyBombs> pullNearbyBombs;
  SoundMetaData bombPullSfx;

  void OnTriggerStay(engine::Collider& other) override;
};

// A pulled bomb flying into the combatant's hand; arms the combatant when it arrives.
class FakeBombMovement : public engine::Component {
 public:
  static constexpr float kFlightSeconds = 0.3f;
  static constexpr float kHandHeight = 1.2f;  // where the bomb ends, above the combatant's feet

  engine::Ref<Controller> controller;
  SoundMetaData bombCollectionSfx;

  void Fly(Controller& to, BombTypes kind, PullNearbyBombs* ability);

 private:
  void Arrive();
  BombTypes kind_ = BombTypes::Regular;
  engine::Ref<PullNearbyBombs> ability_;
  engine::tween::Tween flight_;
  bool arrived_ = false;
};
