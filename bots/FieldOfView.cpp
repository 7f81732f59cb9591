/*
 * Watches the combatants inside a statue's box, fires at those that move too far within its cone,
 * and turns the statue itself. Trigger events fill targetsInFovs, the list that two separate paths
 * share. Once a frame TrackCone compares a target's position with its inCone flag and tells bots
 * that they entered or left; on entering, FOVBotDecision may also ask the bot's brain to react.
 * Meanwhile a 0.2 s routine measures movement from startPos and fires the gun, with isShot holding
 * back the next shot until ClearShot runs.
 */
#include "bots/FieldOfView.h"

#include <cmath>

#include "audio/SoundManager.h"
#include "bombs/ShootingGun.h"
#include "bots/NPCBrain.h"
#include "bots/NpcController.h"
#include "combatants/Controller.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "match/GameManager.h"

using namespace engine;

void FieldOfView::OnEnable() { check_ = StartCoroutine(CheckRoutine()); }

void FieldOfView::OnDisable() {
  if (check_) StopCoroutine(check_);
  check_ = {};
  // A view that goes away lets go of whoever stood for it.
  for (auto& t : targetsInFovs)
    if (t.inCone) {
      t.inCone = false;
      if (GameObject* go = t.targetObject.get()) ConeLeft(*go);
    }
}

Routine FieldOfView::CheckRoutine() {
  for (;;) {
    co_await WaitForSeconds{0.2f};
    if (!targetsInFovs.empty()) CheckTargets();
  }
}

void FieldOfView::Update() { TrackCone(); }

void FieldOfView::OnTriggerEnter(Collider& other) {
  GameObject& go = other.gameObject();
  if (!go.GetComponent<Controller>()) return;
  for (auto& t : targetsInFovs)
    if (t.targetObject.get() == &go) return;
  targetsInFovs.push_back({Ref<GameObject>(&go), go.transform().position(), false, false});
  TrackCone();  // a bot that enters the box inside the cone stops at once, not a frame later
}

void FieldOfView::OnTriggerExit(Collider& other) {
  GameObject& go = other.gameObject();
  if (!go.CompareTag("Player") && !go.CompareTag("Bot")) return;
  bool wasInCone = false;
  std::erase_if(targetsInFovs, [&](const TargetInFov& t) {
    if (t.targetObject.get() != &go) return false;
    wasInCone |= t.inCone;
    return true;
  });
  // The entry is already erased, so TrackCone can no longer notice this target leaving; the flag
  // saved during the erase is what still releases the bot.
  if (wasInCone) ConeLeft(go);
}

float FieldOfView::FarHalfWidth() const { return viewLength * std::tan(glm::radians(halfAngle)); }

bool FieldOfView::InCone(const Vec3& p) const {
  // Flat on the ground, in the view's own frame: forward is +z.
  Vec3 local = transform().InverseTransformPoint(p);
  if (local.z < 0 || local.z > viewLength) return false;
  // The allowed sideways distance grows with depth: at z = 4 and 26 degrees it is about 1.95, so x
  // = 1.9 is inside and x = 2 is not.
  return std::abs(local.x) <= local.z * std::tan(glm::radians(halfAngle));
}

void FieldOfView::TrackCone() {
  if (!isActiveAndEnabled()) return;
  for (size_t i = 0; i < targetsInFovs.size(); ++i) {
    auto& t = targetsInFovs[i];
    GameObject* go = t.targetObject.get();
    bool in = go && go->activeInHierarchy() && InCone(go->transform().position());
    if (in == t.inCone) continue;
    // The flag changes before the calls, so a nested pass does not report the same crossing twice.
    t.inCone = in;
    Ref<GameObject> target = t.targetObject;  // the calls below may change the list
    if (GameObject* g = target.get()) in ? ConeEntered(*g) : ConeLeft(*g);
  }
}

void FieldOfView::ConeEntered(GameObject& target) {
  if (auto* bot = target.GetComponent<NpcController>()) bot->EnterStatueView(this);
  if (auto* decision = GetComponent<FOVBotDecision>()) decision->OnConeEnter(target);
}

void FieldOfView::ConeLeft(GameObject& target) {
  if (auto* bot = target.GetComponent<NpcController>()) bot->LeaveStatueView(this);
}

void FieldOfView::CheckTargets() {
  std::erase_if(targetsInFovs, [](const TargetInFov& t) { return !t.targetObject; });
  for (auto& t : targetsInFovs) {
    GameObject* go = t.targetObject.get();
    Vec3 now = go->transform().position();
    // startPos stays put below the threshold, so slow creeping adds up: steps of 0.25 in a line
    // give 0.25, 0.5, then 0.75, which exceeds 0.6. During the shot delay startPos also remains
    // where the shot was fired, so movement made meanwhile counts once isShot clears.
    if (t.isShot || glm::distance(now, t.startPos) <= positionChangeThreshold) continue;
    if (!InCone(now)) {
      t.startPos = now;  // moving outside the cone is free; it is measured afresh on the way in
      continue;
    }
    t.isShot = true;
    ++shotsFired;
    if (statueGun) statueGun->ShootBullet(&go->transform());
    t.startPos = now;
    StartCoroutine(ClearShot(t.targetObject, nextShotDelay));
  }
}

Routine FieldOfView::ClearShot(Ref<GameObject> target, float delay) {
  co_await WaitForSeconds{delay};
  // The list may have changed during the wait, so the entry is looked up by object, not kept by
  // reference.
  for (auto& t : targetsInFovs)
    if (t.targetObject == target) t.isShot = false;
}

// --- the statue ------------------------------------------------------------------------------------

void EnemyHandler::Start() { manager = GameManager::Instance; }

void EnemyHandler::StartLineGuard() {
  if (auto* fov = FOV.get()) fov->SetActive(true);
  if (!gameObject().activeInHierarchy()) return;
  isRotating = true;
  if (SoundManager::Instance) SoundManager::Instance->PlaySound(EnemyHanlderSound, transform().position());
}

void EnemyHandler::Update() {
  if (!isRotating) return;
  transform().Rotate({0, Time::deltaTime() * float(enemySpeed), 0}, true);
}

void FOVBotDecision::OnConeEnter(GameObject& go) {
  auto* gm = GameManager::Instance.get();
  if (!gm || !gm->IsGameplay()) return;
  if (!go.CompareTag("Bot")) return;
  auto* bot = go.GetComponent<NpcController>();
  // Killed bots are turned away here because AnyStateToFovDetect does not look at the bot's state.
  if (!bot || bot->isKilled || !bot->myAiBrain) return;
  bot->myAiBrain->AnyStateToFovDetect();
}
