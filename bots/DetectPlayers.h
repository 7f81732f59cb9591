#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

class NpcController;
class WeaponController;

// A bot's detection volume: keeps the combatants around the bot, picks a target every half
// second, checks the player's visibility, decides whether to throw at another bot, throws, and
// dodges thrown bombs that come close.
class DetectPlayers : public engine::Component {
 public:
  engine::Ref<engine::GameObject> bot;
  engine::Ref<NpcController> npcController;  // empty once the match end removed it
  WeaponController* weaponController = nullptr;
  float playerDetectMaxDistance = 14;
  uint32_t playerLayers = 0;  // what the visibility ray looks for: the player's body
  engine::Ref<engine::GameObject> toHit;
  engine::RoutineHandle checkPlayerVisibilityCache, fireAtBotCache;
  std::vector<engine::Ref<engine::GameObject>> detectedPlayers;  // entry order; may repeat
  bool isLookingForTarget = false;
  bool isDodgingBomb = false;
  engine::RoutineHandle dodgeBombRoutine;
  float minDist = 3.5f;
  float dodgeBombDelay = 2.f;
  // The bot's aim cursor: it follows the target the bot is about to throw at.
  engine::Transform* aimCursor = nullptr;
  int dodgesStarted = 0;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void FireAtEnemy(engine::GameObject* target);
  // True from the moment the bot picks a target to throw at until the throw (or the aiming delay
  // has passed); only the drawn arc reads it.
  bool Aiming() const;

 private:
  bool Armed() const;
  bool Own(const engine::GameObject& go) const;
  void StartLooking();
  engine::Routine LookForTarget();
  engine::Routine CheckPlayerVisibility(engine::Ref<engine::GameObject> player);
  engine::Routine FireAtBot(engine::Ref<engine::GameObject> target);
  engine::Routine DodgeBomb();
  engine::Routine ActionAfterFiring();
  engine::RoutineHandle look_;
  engine::Ref<engine::GameObject> aimAt_;
  float aimStartedAt_ = -1e9f;
};
