#pragma once
#include <memory>

#include "bots/AiBrain.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class NpcController;

// A bot's decisions: what to do whenever it becomes idle, and the interruptions (dodge, stand
// still in a statue's view). It has no timer of its own: every transition happens inside a call.
class NPCBrain : public engine::Component {
 public:
  int brain = 10;  // until SetBrain
  int decisions = 0;  // decisions taken so far (new states chosen), for watching stuck bots
  BrainValues myBrainValues;
  // Weak: the controller is removed at the end of a match while the body (and this) stays.
  engine::Ref<NpcController> myNpcController;
  std::shared_ptr<::AiBrains> AiBrains;

  void SetBrain(int number);
  int GetBrain() const { return brain; }
  int GetTotalBrainsIndex() const;

  AiStates state() const { return myBrainValues.currentState; }
  void SetState(AiStates s) { myBrainValues.currentState = s; }

  void IdleState();
  void TakeDecision();
  void ActionsAfterTakeDecision();
  void AnyStateToDodge();
  void AnyStateToFovDetect();
  // A fresh decision after the bot was held (a thaw): still inside a statue's cone it may choose to
  // stand again, otherwise it decides as when idle.
  void DecideAgain(bool inStatueView);

  bool CheckMoveToCannonProbability();
  bool CheckSprintProbability();
  bool CheckCannonShootProbabilty();
  bool CheckGetHealingKitProbability();
  bool CheckMoveToPlayerProbability();
  bool CheckDodgePlayerProbability();
  bool CheckFovDetectProbability();

  void ActionForGetHealingKit();
  void ActionForMoveToPlayer();
  void ActionForPlayerRandomMovement();
  void ActionForMoveToCannon();
  void ActionForDodgingPlayer();
  void ActionForFOVDetection();

 private:
  static int Draw();
  bool Armed() const;
};
