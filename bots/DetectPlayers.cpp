#include "bots/DetectPlayers.h"

#include "bombs/BombExecution.h"
#include "bombs/WeaponController.h"
#include "bots/NPCBrain.h"
#include "bots/NpcController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {
bool LiveBot(const GameObject& go) {
  if (!go.CompareTag("Bot")) return false;
  auto* c = go.GetComponent<Controller>();
  return c && !c->isKilled;
}
// A combatant that has died: no target any more, though its body may stay a while.
bool Fallen(const GameObject& go) {
  auto* c = go.GetComponent<Controller>();
  return c && c->isKilled;
}
}  // namespace

void DetectPlayers::Start() {
  // The volume never needs to see its own bot's bodies.
  if (auto* mine = GetComponent<Collider>(); mine && bot && Physics::world())
    for (auto* c : bot->GetComponentsInChildren<Collider>(true))
      if (c != mine) Physics::IgnoreCollision(mine, c, true);
}

bool DetectPlayers::Armed() const { return weaponController && weaponController->fireActive; }

bool DetectPlayers::Own(const GameObject& go) const { return bot.get() == &go; }

bool DetectPlayers::Aiming() const {
  // The longest aiming delay is 1.5 s; a routine cut short by the bot's death leaves no stale aim.
  return aimAt_ && Time::time() - aimStartedAt_ < 1.6f;
}

void DetectPlayers::Update() {
  // The aim follows the target during the aiming delay, so the arc is solved when the throw comes.
  if (!aimCursor) return;
  GameObject* t = aimAt_.get();
  if (t && Fallen(*t)) aimAt_ = {};  // the target fell during the aiming delay
  else if (t && t->activeInHierarchy()) aimCursor->SetPosition(t->transform().position());
}

void DetectPlayers::OnTriggerEnter(Collider& other) {
  GameObject& go = other.gameObject();
  if (Own(go)) return;
  if ((go.CompareTag("Player") && !Fallen(go)) || LiveBot(go)) detectedPlayers.push_back(Ref<GameObject>(&go));
  StartLooking();
}

void DetectPlayers::StartLooking() {
  if (isLookingForTarget || detectedPlayers.empty() || !gameObject().activeInHierarchy()) return;
  look_ = StartCoroutine(LookForTarget());
}

void DetectPlayers::OnTriggerExit(Collider& other) {
  GameObject& go = other.gameObject();
  if (Own(go) || (!go.CompareTag("Player") && !go.CompareTag("Bot"))) return;
  for (auto it = detectedPlayers.begin(); it != detectedPlayers.end(); ++it)
    if (it->get() == &go) {
      detectedPlayers.erase(it);
      break;
    }
}

Routine DetectPlayers::LookForTarget() {
  isLookingForTarget = true;
  float elapsed = 0;
  for (;;) {
    // Entries whose object is gone (destroyed), deactivated or dead never report leaving.
    std::erase_if(detectedPlayers, [](const Ref<GameObject>& r) { return !r || !r->activeInHierarchy() || Fallen(*r); });
    if (detectedPlayers.empty()) break;
    elapsed += Time::deltaTime();
    if (elapsed >= 0.5f) {
      elapsed = 0;
      GameObject* pick = detectedPlayers[size_t(Random::RangeInt(0, int(detectedPlayers.size())))].get();
      if (pick->CompareTag("Player")) {
        toHit = Ref<GameObject>(pick);
        Log::Debug("Player detected");
        if (!checkPlayerVisibilityCache) {
          Log::Debug("Check player visibility");
          checkPlayerVisibilityCache = StartCoroutine(CheckPlayerVisibility(toHit));
        }
      } else if (LiveBot(*pick) && !fireAtBotCache) {
        fireAtBotCache = StartCoroutine(FireAtBot(Ref<GameObject>(pick)));
      }
    }
    co_await NextFrame{};
  }
  isLookingForTarget = false;
  look_ = {};
}

Routine DetectPlayers::CheckPlayerVisibility(Ref<GameObject> player) {
  while (Armed() && player && !Fallen(*player)) {
    Vec3 from = transform().position();
    Vec3 to = player->transform().position() + Vec3(0, 1.5f, 0);
    Vec3 dir = to - from;
    bool fired = false;
    RaycastHit hit;
    if (glm::length(dir) > 1e-4f &&
        Physics::Raycast(from, glm::normalize(dir), hit, playerDetectMaxDistance, playerLayers)) {
      GameObject* seen = hit.gameObject();
      if (seen == player.get() || (seen && seen->transform().IsChildOf(&player->transform()))) {
        aimAt_ = player;
        aimStartedAt_ = Time::time();
        co_await WaitForSeconds{Random::RangeFloat(1.f, 1.5f)};
        checkPlayerVisibilityCache = {};
        if (player && !Fallen(*player)) FireAtEnemy(player.get());
        co_return;
      }
      Log::Error("Ray hit: " + (seen ? seen->name() : std::string("?")));
    }
    if (!fired) co_await WaitForSeconds{1.f};
  }
  checkPlayerVisibilityCache = {};
}

Routine DetectPlayers::FireAtBot(Ref<GameObject> target) {
  NPCBrain* brain = npcController ? npcController->myAiBrain : nullptr;
  if (Armed() && brain && brain->CheckCannonShootProbabilty()) {
    aimAt_ = target;
    aimStartedAt_ = Time::time();
    co_await WaitForSeconds{Random::RangeFloat(1.f, 1.5f)};
    fireAtBotCache = {};
    if (target && target->activeInHierarchy() && !Fallen(*target)) FireAtEnemy(target.get());
    co_return;
  }
  fireAtBotCache = {};
}

void DetectPlayers::FireAtEnemy(GameObject* target) {
  NPCBrain* brain = npcController ? npcController->myAiBrain : nullptr;
  if (brain && target && brain->state() != AiStates::Killed && Armed()) {
    brain->SetState(AiStates::Firing);
    npcController->DisableMovement(0.5f);
    if (bot) {
      Vec3 d = target->transform().position() - bot->transform().position();
      d.y = 0;
      if (glm::length(d) > 1e-4f) bot->transform().SetRotation(math::LookRotation(glm::normalize(d)));
    }
    if (aimCursor) aimCursor->SetPosition(target->transform().position());
    npcController->DoubleFire();
    aimStartedAt_ = -1e9f;
    npcController->isMoveTowardsPlayer = false;
    StartCoroutine(ActionAfterFiring());
  }
  if (checkPlayerVisibilityCache) StopCoroutine(checkPlayerVisibilityCache);
  checkPlayerVisibilityCache = {};
}

Routine DetectPlayers::ActionAfterFiring() {
  co_await WaitForSeconds{0.5f};
  NpcController* c = npcController.get();
  if (!c || c->isKilled || !c->myAiBrain) co_return;
  // A statue's cone that swept over the bot during the pause has already let it go: standing for
  // it now would leave the bot with nothing to restart it.
  if (c->myAiBrain->state() == AiStates::FovDetect && !c->InStatueView()) {
    c->myAiBrain->IdleState();
    co_return;
  }
  c->myAiBrain->ActionsAfterTakeDecision();
}

void DetectPlayers::OnTriggerStay(Collider& other) {
  // Only thrown bombs' colliders come here: the template has this hear their layer alone.
  if (isDodgingBomb || !bot) return;
  auto* bomb = other.GetComponentInParent<BombExecution>();
  if (!bomb || bomb->exploded()) return;
  // A bot does not run from the bomb it has just thrown.
  if (npcController && bomb->owner.get() == npcController.get()) return;
  if (glm::distance(other.transform().position(), bot->transform().position()) > minDist) return;
  dodgeBombRoutine = StartCoroutine(DodgeBomb());
}

Routine DetectPlayers::DodgeBomb() {
  isDodgingBomb = true;
  ++dodgesStarted;
  if (npcController && npcController->myAiBrain) npcController->myAiBrain->AnyStateToDodge();
  co_await WaitForSeconds{dodgeBombDelay};
  dodgeBombRoutine = {};
  isDodgingBomb = false;
}
