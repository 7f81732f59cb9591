#pragma once
#include <memory>

#include "bots/AiBrain.h"
#include "engine/core/Component.h"

class NpcController;

// A bot's decisions: what to do whenever it becomes idle, and the interruptions (dodge, stand
// still in a statue's view). It has no timer of its own: every transition happens inside a call.
class NPCBrain : public engine::Component {
 public:
  int brain = 10;  // until SetBrain
  BrainValues myBrainValues;
  NpcController* myNpcController = nullptr;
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
