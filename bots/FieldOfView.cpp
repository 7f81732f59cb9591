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
}

Routine FieldOfView::CheckRoutine() {
  for (;;) {
    co_await WaitForSeconds{0.2f};
    if (!targetsInFovs.empty()) CheckTargets();
  }
}

void FieldOfView::OnTriggerEnter(Collider& other) {
  GameObject& go = other.gameObject();
  if (!go.GetComponent<Controller>()) return;
  for (auto& t : targetsInFovs)
    if (t.targetObject.get() == &go) return;
  targetsInFovs.push_back({Ref<GameObject>(&go), go.transform().position(), false});
}

void FieldOfView::OnTriggerExit(Collider& other) {
  GameObject& go = other.gameObject();
  if (!go.CompareTag("Player") && !go.CompareTag("Bot")) return;
  std::erase_if(targetsInFovs, [&](const TargetInFov& t) { return t.targetObject.get() == &go; });
}

bool FieldOfView::InCone(const Vec3& p) const {
  if (halfAngle >= 180.f) return true;
  Vec3 d = p - transform().position();
  d.y = 0;
  float len = glm::length(d);
  if (len < 1e-4f) return true;
  Vec3 f = transform().forward();
  f.y = 0;
  if (glm::length(f) < 1e-4f) return true;
  float c = glm::dot(d / len, glm::normalize(f));
  return c >= std::cos(glm::radians(halfAngle));
}

void FieldOfView::CheckTargets() {
  std::erase_if(targetsInFovs, [](const TargetInFov& t) { return !t.targetObject; });
  for (auto& t : targetsInFovs) {
    GameObject* go = t.targetObject.get();
    Vec3 now = go->transform().position();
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

void FOVBotDecision::OnTriggerEnter(Collider& other) {
  auto* gm = GameManager::Instance.get();
  if (!gm || !gm->IsGameplay()) return;
  GameObject& go = other.gameObject();
  if (!go.CompareTag("Bot")) return;
  auto* bot = go.GetComponent<NpcController>();
  if (!bot || bot->isKilled || !bot->myAiBrain) return;
  bot->myAiBrain->AnyStateToFovDetect();
}
