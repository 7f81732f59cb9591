/*
 * Chooses what a bot does next by comparing random draws with the values of its brain, then passes
 * the choice to the NpcController. A normal decision starts in IdleState, goes through
 * TakeDecision, and ends in ActionsAfterTakeDecision, which switches on the state just set.
 * Dodging and reacting to a statue skip that choice and set their own state first. The state must
 * therefore be set before ActionsAfterTakeDecision is called.
 */
#include "bots/NPCBrain.h"

#include "bombs/WeaponController.h"
#include "bots/NpcController.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "match/GameManager.h"

void NPCBrain::SetBrain(int number) {
  // A number out of range leaves the previous brain and its values in place.
  if (!AiBrains || number < 0 || number >= int(AiBrains->allBrains.size())) {
    engine::Log::Errorf("[NPCBrain] brain {} does not exist ({} brains)", number,
                        AiBrains ? AiBrains->allBrains.size() : 0);
    return;
  }
  brain = number;
  myBrainValues.CopyFrom(AiBrains->allBrains[size_t(number)]);
}

int NPCBrain::GetTotalBrainsIndex() const { return AiBrains ? AiBrains->LastIndex() : -1; }

// A draw is at least 1 and at most 100, so in the checks that use >= a value of 0 never passes and
// 100 always does. A value of 30 passes on a draw of 30 and fails on 31.
int NPCBrain::Draw() { return engine::Random::RangeInt(1, 100); }

bool NPCBrain::Armed() const {
  return myNpcController && myNpcController->myWeaponController && myNpcController->myWeaponController->fireActive;
}

bool NPCBrain::CheckGetHealingKitProbability() {
  auto* gm = GameManager::Instance.get();
  bool anyKit = false;
  if (gm)
    for (auto& k : gm->healingKits)
      if (k) {
        anyKit = true;
        break;
      }
  // With no kit to go for, the answer is no and nothing is drawn. Empty references in the list do
  // not count as kits.
  if (!anyKit) return false;
  return myBrainValues.chaseHealingKit <= float(Draw());
}
bool NPCBrain::CheckMoveToPlayerProbability() { return myBrainValues.moveTowardsPlayer >= float(Draw()); }
bool NPCBrain::CheckMoveToCannonProbability() { return myBrainValues.cannonBallPickup >= float(Draw()); }
bool NPCBrain::CheckDodgePlayerProbability() { return myBrainValues.playerDodgeProbability >= float(Draw()); }
bool NPCBrain::CheckFovDetectProbability() { return myBrainValues.fovDetectProbability >= float(Draw()); }
bool NPCBrain::CheckSprintProbability() { return myBrainValues.sprintProbability >= float(Draw()); }
bool NPCBrain::CheckCannonShootProbabilty() { return myBrainValues.hit >= float(Draw()); }

void NPCBrain::IdleState() {
  SetState(AiStates::Idle);
  ActionsAfterTakeDecision();
}

void NPCBrain::TakeDecision() {
  AiStates next;
  // The kit comes before weapons. For an unarmed bot not going for a kit, with cannonBallPickup at
  // 70, a draw of 40 gives MoveToCannon and 85 gives RandomMove.
  if (CheckGetHealingKitProbability()) next = AiStates::GoForHealingKit;
  else if (Armed()) next = CheckMoveToPlayerProbability() ? AiStates::MoveToPlayer : AiStates::RandomMove;
  else next = CheckMoveToCannonProbability() ? AiStates::MoveToCannon : AiStates::RandomMove;
  ++decisions;
  SetState(next);
  ActionsAfterTakeDecision();
}

void NPCBrain::ActionsAfterTakeDecision() {
  switch (myBrainValues.currentState) {
    case AiStates::Idle: TakeDecision(); break;
    case AiStates::RandomMove: ActionForPlayerRandomMovement(); break;
    case AiStates::GoForHealingKit: ActionForGetHealingKit(); break;
    case AiStates::MoveToCannon: ActionForMoveToCannon(); break;
    case AiStates::MoveToPlayer: ActionForMoveToPlayer(); break;
    // Firing leads straight to a new decision. This cannot loop, since TakeDecision picks neither
    // Idle nor Firing.
    case AiStates::Firing: IdleState(); break;
    case AiStates::DodgePlayer: ActionForDodgingPlayer(); break;
    case AiStates::FovDetect: ActionForFOVDetection(); break;
    case AiStates::Killed: break;
  }
}

void NPCBrain::AnyStateToDodge() {
  bool pass = CheckDodgePlayerProbability();  // drawn whatever the state
  AiStates s = myBrainValues.currentState;
  if (!pass || s == AiStates::FovDetect || s == AiStates::Killed) return;
  ++decisions;
  SetState(AiStates::DodgePlayer);
  ActionsAfterTakeDecision();
}

void NPCBrain::AnyStateToFovDetect() {
  if (!CheckFovDetectProbability()) return;
  ++decisions;
  SetState(AiStates::FovDetect);
  ActionsAfterTakeDecision();
}

void NPCBrain::DecideAgain(bool inStatueView) {
  if (state() == AiStates::Killed) return;
  if (inStatueView && CheckFovDetectProbability()) {
    ++decisions;
    SetState(AiStates::FovDetect);
    ActionsAfterTakeDecision();
    return;
  }
  // No count is added here, because TakeDecision counts the decision itself.
  IdleState();
}

void NPCBrain::ActionForGetHealingKit() {
  if (myNpcController) myNpcController->ActionForGetHealingKit();
}
void NPCBrain::ActionForMoveToPlayer() {
  if (myNpcController) myNpcController->MoveTowardsPlayer();
}
void NPCBrain::ActionForPlayerRandomMovement() {
  if (myNpcController) myNpcController->RandomlyMoveAgent(false);
}
void NPCBrain::ActionForMoveToCannon() {
  if (myNpcController) myNpcController->ActionForMoveToCannon();
}
void NPCBrain::ActionForDodgingPlayer() {
  if (myNpcController) myNpcController->DodgePlayer();
}
void NPCBrain::ActionForFOVDetection() {
  if (myNpcController) myNpcController->DisableMovement(-1);
}
