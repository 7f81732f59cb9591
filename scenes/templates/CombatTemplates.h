#pragma once
// Templates of the combat pieces (bombs, pads, healing kit, bullet, statue gun, ice block and
// effects) under "Combat/...", and the rig every combatant body shares.
#include <string>

#include "combatants/Controller.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine
namespace BaseArchitecture::Variables {
class DBInt;
}
class AnimatorController;
class HealthManager;
class InteractionHandler;
class BotCannonInterface;

namespace scenes {

namespace combat_paths {
constexpr const char* RegularBomb = "Combat/Bombs/RegularBomb";
constexpr const char* IceBomb = "Combat/Bombs/IceBomb";
constexpr const char* StingerBomb = "Combat/Bombs/StingerBomb";
constexpr const char* RegularPad = "Combat/Pads/RegularPad";
constexpr const char* IcePad = "Combat/Pads/IcePad";
constexpr const char* StingerPad = "Combat/Pads/StingerPad";
constexpr const char* HealingKit = "Combat/HealingKit";
constexpr const char* HealingSerum = "Combat/HealingSerum";
constexpr const char* Bullet = "Combat/Bullet";
constexpr const char* BulletHit = "Combat/BulletHit";
constexpr const char* StatueGun = "Combat/StatueGun";
constexpr const char* IceBlock = "Combat/IceBlock";
constexpr const char* Explosion = "Combat/Effects/Explosion";
constexpr const char* FrostBurst = "Combat/Effects/FrostBurst";
constexpr const char* StingerBlast = "Combat/Effects/StingerBlast";
constexpr const char* StingerDetonation = "Combat/Effects/StingerDetonation";
}  // namespace combat_paths

// How a combatant's throwing range is drawn: calm, and while a rival stands in it. Light on the
// green floor; the red of a threat is strong enough not to turn brown over it.
namespace range_colors {
inline const engine::Color PlayerNormal{1.f, 1.f, 1.f, 0.8f};
inline const engine::Color BotNormal{1.f, 1.f, 1.f, 0.28f};
inline const engine::Color Danger{1.f, 0.22f, 0.16f, 0.95f};
}  // namespace range_colors

// Registers every combat template (idempotent).
void RegisterCombatTemplates();

struct CombatantRig {
  HealthManager* health = nullptr;
  WeaponController* weapon = nullptr;
  InteractionHandler* interaction = nullptr;
  IceCubeVfx* ice = nullptr;
  BotCannonInterface* aim = nullptr;
  engine::GameObject* aimCursor = nullptr;  // move it to aim
};

// Gives `root` (which already carries its Controller) a body, floating health bar, throwing rig
// with arc and aim cursor, pickup trigger and ice block, and wires them into the Controller.
// The weapon's cooldown is authored at 0.2 s so a burst's throws (0.25 s apart) all leave.
CombatantRig AttachCombatantRig(engine::GameObject& root, engine::Color bodyColor, bool isHuman = false);

// The character body's animation: the shared rig's controller, and one override set per catalogue
// character so the body can take on whichever model it is given.
AnimatorController* AttachCharacterAnimator(engine::Runtime& rt, engine::GameObject& root);

// A plain combatant that keeps the hit contract of every combatant: damage, disarm, elimination
// with the killer's reward, hit reactions and freezing; and the bomb-burst fire step. The demo
// uses it, and tests drive it.
class SparringCombatant : public Controller {
 public:
  SparringCombatant();
  std::shared_ptr<BaseArchitecture::Variables::DBInt> level;  // the human's match level, else null
  int hitsTaken = 0;
  bool frozen = false;
  int explosiveHits = 0, iceHits = 0;
  float lastDamage = 0;

  void OnHealthCollected(int healAmount) override;
  void OnWeaponEquiped(BombTypes bombType) override;
  void OnExplosiveBombHit(float damage, bool bullet, Controller* bombOwner) override;
  void OnIceBombHit(float damage, float freezeTime, Controller* bombOwner) override;
  void OnDisableWeapon() override;
  void FreezeCharacter() override;
  void UnFreezeCharacter() override;
  // One throw of the burst; the next follows after 0.25 s until bombsToEquip are out.
  void PlayerFire();

 private:
  void Damage(float damage, Controller* bombOwner);
  void Eliminate(Controller* bombOwner);
};

}  // namespace scenes
