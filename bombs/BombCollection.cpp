/*
 * Runs a bomb pad through its cycle of full, taken and refilled. ToggleBombMesh is the switch
 * between full and empty, and keeps the detector, mesh, particles and bobbing in step with full_.
 * OnCollected empties the pad, moves it and, when respawn is set, starts the countdown that fills
 * it again.
 */
#include "bombs/BombCollection.h"

#include "architecture/db/DBInt.h"
#include "combatants/CombatSound.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "match/EnvironmentHandler.h"
#include "match/GameManager.h"

using namespace engine;

void BombCollection::Start() {
  // Before this is set ToggleBombMesh starts no bobbing, so the rest position below is recorded
  // from an unmoved mesh.
  started_ = true;
  if (auto* m = bombMesh.get()) initialMeshPosition = m->transform().localPosition();
  if (full_) float_ = StartCoroutine(FloatBombMeshWithRandomDelay());
}

Routine BombCollection::FloatBombMeshWithRandomDelay() {
  // A killed tween leaves the mesh wherever it was; without this reset each refill would bob
  // around a shifted height.
  if (auto* m = bombMesh.get()) m->transform().SetLocalPosition(initialMeshPosition);
  // Pads placed together do not bob in step.
  co_await WaitForSeconds{Random::RangeFloat(0.05f, 0.5f)};
  // Fetched again because the mesh may have been destroyed during the wait.
  GameObject* m = bombMesh.get();
  if (!m) co_return;
  floatBombSequence.Kill();
  float y = m->transform().localPosition().y;
  floatBombSequence = tween::NewSequence();
  // With a rest height of 1 the mesh rises to 1.25, sinks to 0.75, then plays the same path
  // backwards.
  floatBombSequence.Append(tween::DOLocalMoveY(m->transform(), y + 0.25f, 0.75f))
      .Append(tween::DOLocalMoveY(m->transform(), y - 0.25f, 0.75f));
  floatBombSequence.SetEase(tween::Ease::InOutSine).SetLoops(999, tween::LoopType::Yoyo).SetLink(m);
}

void BombCollection::ToggleBombMesh(bool status) {
  full_ = status;
  if (detectBomb) detectBomb->SetEnabled(status);
  if (auto* m = bombMesh.get()) m->SetActive(status);
  if (auto* g = magicParticle.get()) g->SetActive(status);
  if (status) {
    if (started_ && gameObject().activeInHierarchy()) float_ = StartCoroutine(FloatBombMeshWithRandomDelay());
  } else {
    StopCoroutine(float_);
    floatBombSequence.Kill();
  }
}

void BombCollection::OnCollected() {
  floatBombSequence.Kill();
  ToggleBombMesh(false);
  if (auto gm = GameManager::Instance)
    if (auto* env = gm->environmentHandler.get()) {
      // The first levels keep pads near the middle of the arena.
      int count = (currentLevel && currentLevel->Value < 3) ? 16 : 0;
      // A null result keeps the present spawn point.
      if (Transform* p = env->RepositionBomb(spawnPosition, count)) spawnPosition = p;
      if (spawnPosition) transform().SetPosition(spawnPosition->position());
    }
  if (!respawn) return;
  if (spawnPosition) transform().SetPosition(spawnPosition->position());
  if (gameObject().activeInHierarchy()) refill_ = StartCoroutine(Refill());
}

Routine BombCollection::Refill() {
  // Counts down frame by frame in game time; a respawnTime of 0 or less skips the loop and fills
  // the pad with no wait.
  float left = respawnTime;
  while (left > 0) {
    co_await NextFrame{};
    left -= Time::deltaTime();
  }
  PlayCombatSound(BombSpawn, transform().position());
  ToggleBombMesh(true);
}
