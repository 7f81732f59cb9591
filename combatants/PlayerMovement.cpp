/*
 * Moves a runner forward while a flag is set, and lets the primary pointer set or clear that flag.
 * Update reads the pointer only while controls are on and the player is undetected, then moves the
 * object in every case. Death, victory and elimination switch the animation, and the win also
 * calls the handlers in a static list.
 */
#include "combatants/PlayerMovement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

BaseArchitecture::Events::InvocationList<void()> PlayerMovement::OnPlayerReviveStatueRun;
BaseArchitecture::Events::InvocationList<void()> PlayerMovement::OnPlayerWinStatueRun;

void PlayerMovement::Awake() {
  if (!rb) rb = GetComponent<Rigidbody>();
  if (!playerAnimator) playerAnimator = GetComponentInChildren<animation::Animator>(true);
  startScale = transform().localScale();
}

void PlayerMovement::OnDisable() {
  // Both lists are static, so disabling one instance drops the handlers registered for all of
  // them.
  OnPlayerReviveStatueRun.Clear();
  OnPlayerWinStatueRun.Clear();
}

void PlayerMovement::Stop() {
  move = false;
  if (auto* a = playerAnimator.get()) {
    a->SetFloat("Pose", runtime().random().Range(0.f, 1.f));
    a->SetTrigger("Stop");
    // Clears a Move trigger still waiting in the animator, which could otherwise restart the run
    // after the stop.
    a->ResetTrigger("Move");
  }
}

void PlayerMovement::Update() {
  if (playerControls && !playerDetected) {
    auto* ui = ui::UiSystem::Current();
    const Input& in = Input::Get();
    const Pointer* p = nullptr;
    // The lowest id wins: with pointers 2 and 5 down, 2 steers.
    for (const auto& q : in.pointers())
      if (!p || q.id < p->id) p = &q;  // the primary pointer: the mouse, else the first finger
    bool overUi = p && ui && ui->IsPointerOverUi(p->id);
    if (p && !overUi) {
      if (p->phase == PointerPhase::Ended || p->phase == PointerPhase::Canceled) {
        Stop();
      } else {
        move = true;
        // Movement starts on the press itself, while the run triggers wait for the pointer's next
        // phase.
        if (p->phase != PointerPhase::Began)
          if (auto* a = playerAnimator.get()) {
            a->SetTrigger("Start");
            a->SetTrigger("Move");
            a->ResetTrigger("Stop");
          }
      }
    }
  }
  if (move) transform().Translate(math::Forward() * (speed * Time::deltaTime()));
}

void PlayerMovement::KillPlayer() {
  if (auto* a = playerAnimator.get()) a->SetTrigger("Lose");
  deathPosition = transform().position();
  if (auto* body = rb.get()) {
    body->SetConstraints(kFreezeRotation);
    body->SetUseGravity(false);
  }
  // Below z -5 physics lets go of the body and the model alone slides back: from local z 0 it
  // reaches -5 in 0.8 seconds.
  if (transform().position().z < -5.f) {
    if (auto* body = rb.get()) body->SetKinematic(true);
    if (auto* model = currentPlayer.get()) {
      Transform& t = model->transform();
      tween::DOLocalMoveZ(t, t.localPosition().z - 5.f, 0.8f);
    }
  }
  if (auto* trail = cloudsTrail.get()) trail->SetActive(true);
}

void PlayerMovement::BulletHitPlayer() {
  playerDetected = true;
  playerControls = false;
  KillPlayer();
}

void PlayerMovement::PlayerWin() {
  if (auto* a = playerAnimator.get()) a->SetTrigger("Win");
  playerControls = false;
  // Iterates over a snapshot, so a handler that changes the list does not disturb this loop.
  auto list = OnPlayerWinStatueRun.Snapshot();
  for (auto& h : *list) h();
}

void PlayerMovement::TournamentEliminated(float) {
  playerControls = false;
  // Switching controls off does not clear the move flag, so the run has to be stopped explicitly.
  Stop();
}
