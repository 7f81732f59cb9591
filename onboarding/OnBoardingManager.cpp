/*
 * Runs the two tutorial levels as a script held in one counter, steps, which each step method
 * checks before moving it on, so repeated calls are harmless. Start sets the scene for the stored
 * level; after that, player input seen in Update, bot deaths and bot arrivals push the script
 * forward. Level 1 goes from step 1 to 6: move, take the bomb, hit bot 0, meet bots 1 and 2, then
 * watch the last one walk to its mark. Each death also calls LevelEnd, which stores the progress
 * and opens the end popup once no active bot is left alive.
 */
#include "onboarding/OnBoardingManager.h"

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "audio/SoundManager.h"
#include "bombs/BombCollection.h"
#include "combatants/AnimatorController.h"
#include "combatants/LocomotionInputs.h"
#include "combatants/SprintBooster.h"
#include "combatants/ThirdPersonController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "frontend/PopupsManager.h"
#include "input/FixedJoystick.h"
#include "input/JoystickOutput.h"
#include "onboarding/BombTutorialHandler.h"
#include "onboarding/NPCTutorialController.h"
#include "onboarding/OnBoardingUiManager.h"
#include "services/AnalyticsHandler.h"

using namespace engine;

Ref<OnBoardingManager> OnBoardingManager::Instance;

namespace {
// A thrown bomb has landed (or missed) well within this.
constexpr double kThrowSettleSeconds = 2.5;
}  // namespace

OnBoardingManager::OnBoardingManager() {
  RegisterInvokable("TrackPadActiveWithDelay", [this] { TrackPadActiveWithDelay(); });
}

void OnBoardingManager::Awake() {
  Instance = this;
  PlayerOnBoardingLink::Instance = this;
  // BombTutorialHandler does not subscribe when there is no event, so one is made here if none was
  // assigned.
  if (!onSecondBombTutorial) onSecondBombTutorial = std::make_shared<BaseArchitecture::Events::GameEvent>();
}

void OnBoardingManager::OnDestroy() {
  turn_.Kill();
  // Both pointers are cleared only if they still name this manager, so one that has already taken
  // over keeps its place.
  if (Instance.get() == this) Instance.reset();
  if (PlayerOnBoardingLink::Instance == this) PlayerOnBoardingLink::Instance = nullptr;
}

// Read afresh on each call: LevelEnd changes the stored value while the scene is still running, so
// later calls can see the next level.
int OnBoardingManager::Level() const { return onBoardingLevel ? onBoardingLevel->Value : 1; }

BombCollection* OnBoardingManager::Pickup(size_t i) const { return i < fireBomb.size() ? fireBomb[i].get() : nullptr; }

NPCTutorialController* OnBoardingManager::Bot(size_t i) const {
  return i < aiBotsToMove.size() ? aiBotsToMove[i].get() : nullptr;
}

// The mesh has its own switch apart from the object, so a pickup that is shown gets both turned
// on.
void OnBoardingManager::ShowPickup(size_t i, bool on) {
  if (auto* p = Pickup(i)) {
    p->gameObject().SetActive(on);
    if (on) p->ToggleBombMesh(true);
  }
}

void OnBoardingManager::JoyStickOutput(bool status) {
  if (auto* j = joystickOutput.get()) j->SetEnabled(status);
}

void OnBoardingManager::Start() {
  if (auto* sm = SoundManager::Instance) sm->GamePlayMusic();
  if (auto* popups = PopupsManager::Ensure(runtime())) popups->SetCanvas(onBoardingCanvas.get());
  auto* ui = onBoardingUiManager.get();
  steps = 1;
  if (Level() == 1) {
    // The first lesson is walking straight ahead or back; TrackPadActiveWithDelay opens both axes
    // later.
    if (auto* j = variableJoystick.get()) j->axisOptions = AxisOptions::Vertical;
    if (auto* root = playerTransformParent.get()) {
      root->transform().SetRotation(Quat(1, 0, 0, 0));
      root->SetActive(true);
    }
    if (ui) {
      ui->ToggleHealthBar(false);
      ui->TrackPad(false);
    }
    ShowPickup(0, true);
    // All three bots are made now but stay hidden: the script shows bot 0 at step 3 and bots 1 and
    // 2 at step 5.
    SpawnBots(3, spawnPointsTOne, false);
    if (ui) ui->LevelOneStepOne();
  } else if (Level() == 2) {
    if (ui) {
      ui->StartCountDown();
      ui->TrackPad(false);
    }
    if (auto* root = playerTransformParent.get()) {
      root->transform().SetPosition(playerTargetPoint.position);
      root->transform().SetRotation(math::Euler(0, playerTargetPoint.facingY, 0));
      root->SetActive(true);
    }
    // The controls stay off until LevelTwoStepThree.
    JoyStickOutput(false);
    if (ui) ui->ToggleControls(false);
    SpawnBots(3, spawnPointsTTwo, true);
    if (auto* p = Pickup(0)) p->transform().SetLocalPosition(bombPosForHealingTut);
    // In level 1 this pickup starts to respawn only after the second kill; level 2 has it from the
    // start.
    if (auto* p = Pickup(1)) p->respawn = true;
    ShowPickup(0, true);
  } else {
    // Level 2 was won but the hand-over never finished (the game closed on the end popup): it
    // finishes now.
    Log::Infof("[OnBoarding] onBoardingLevel is {}: both levels are done, handing over to the result", Level());
    // Set before the popup opens, so nothing in this scene can count the end again.
    levelEnded_ = true;
    if (auto* popups = PopupsManager::Instance) endPopup_ = popups->ShowPopup(PopupName::OnboardingEnd);
  }
}

void OnBoardingManager::SpawnBots(int value, const std::vector<OnBoardingPoint>& points, bool status) {
  if (!Templates::Has(tutorialBotTemplate)) {
    Log::Errorf("[OnBoarding] no tutorial bot template '{}'", tutorialBotTemplate);
    return;
  }
  for (int i = 0; i < value && size_t(i) < points.size(); ++i) {
    const OnBoardingPoint& p = points[size_t(i)];
    GameObject* go;
    {
      ConstructionScope scope(runtime());
      go = Templates::Instantiate(tutorialBotTemplate, Placement{p.position, math::Euler(0, p.facingY, 0)}, npcParent);
      go->SetActive(status);
    }
    // Added even when the component is missing, so an index in this list stays the index of its
    // spawn point.
    aiBotsToMove.push_back(Ref<NPCTutorialController>(go->GetComponent<NPCTutorialController>()));
  }
}

// Hidden bots do not count, so level 1 bots still waiting for their cue are not seen here.
bool OnBoardingManager::AvailableBots() const {
  for (const auto& r : aiBotsToMove)
    if (auto* b = r.get(); b && b->gameObject().activeSelf() && !b->isKilled) return true;
  return false;
}

void OnBoardingManager::Update() {
  // The first movement input, from the stick or the keys, is the joystick step.
  if (auto* p = mainPlayer.get())
    if (auto* in = p->GetComponent<LocomotionInputs>()) {
      // Runs on every frame with movement; the step check inside lets only the first one through.
      if (in->move != Vec2(0)) LevelOneStepTwo();
      // The first turn of the view, by a finger on the pad or the mouse and keys, ends the look hint.
      if (glm::dot(in->look, in->look) >= 0.01f) OnDisableTouchPadTutorial();
    }
  WatchFirstThrow();
}

// The first throw of level 1 may miss bot 0, and the script shows no other bomb until it falls:
// the bomb comes back once the miss has landed, and the fire prompt with it when the bot is in
// range, so the lesson cannot end in a dead end.
void OnBoardingManager::WatchFirstThrow() {
  if (Level() != 1 || steps != 3) return;
  PlayerController* p = mainPlayer.get();
  BombCollection* first = Pickup(0);
  if (!p || !first) return;
  const double now = Time::time();
  if (!p->IsWeaponEquiped()) {
    // Nothing in hand: the prompt would point at an empty slot.
    if (auto* ui = onBoardingUiManager.get(); ui && ui->FireTutorialShown()) ui->LevelOneStepFour();
    // A negative time means no throw yet. Showing the bomb makes the last condition false, so it
    // comes back once for each miss.
    if (lastThrowAt_ >= 0 && now - lastThrowAt_ > kThrowSettleSeconds && !first->gameObject().activeSelf()) {
      Log::Debug("[OnBoarding] the first throw missed: its bomb comes back");
      ShowPickup(0, true);
      if (auto* ui = onBoardingUiManager.get()) ui->BombArrowActive();
    }
    return;
  }
  // Picking the bomb up again does not pass LevelOneStepThree, which wants step 2, so the pickup
  // is hidden here while the player holds a bomb.
  first->gameObject().SetActive(false);
  auto* ui = onBoardingUiManager.get();
  NPCTutorialController* target = Bot(0);
  // The prompt returns within 6 units of bot 0, and the shown check keeps it from being raised
  // again every frame.
  if (ui && target && !ui->FireTutorialShown() &&
      math::Distance(target->transform().position(), p->transform().position()) < 6.f) {
    ui->LevelOneStepThree();
    ui->FireTutorial();
  }
}

// --- level 1 -----------------------------------------------------------------------------------

void OnBoardingManager::LevelOneStepTwo() {
  auto* ui = onBoardingUiManager.get();
  if (Level() == 1 && steps == 1) {
    steps = 2;
    if (ui) ui->LevelOneStepTwo();
    AnalyticsHandler::LogDesignEvent("Tutorial:PlayerMovement");
  } else if (Level() == 2 && steps == 2) {
    steps = 3;
    AnalyticsHandler::LogDesignEvent("Tutorial:PlayerMovementWithBooster");
    if (ui) {
      ui->TrackPad(true);
      ui->LevelOneStepTwo();
    }
    MovePlayerTowardsBomb();
    if (auto* b = speedBooster.get()) b->ResetBooster();
  }
}

void OnBoardingManager::LevelOneStepThree() {
  if (Level() != 1 || steps != 2) return;
  steps = 3;
  AnalyticsHandler::LogDesignEvent("Tutorial:BombCollection");
  ShowPickup(0, false);
  auto* ui = onBoardingUiManager.get();
  if (ui) ui->FireTutorial();
  if (auto* b = Bot(0)) b->gameObject().SetActive(true);
  if (ui) ui->LevelOneStepThree();
}

void OnBoardingManager::LevelOneStepFour() {
  if (Level() != 1 || steps != 3) return;
  steps = 4;
  if (auto* ui = onBoardingUiManager.get()) ui->LevelOneStepFour();
  AnalyticsHandler::LogDesignEvent("Tutorial:AttackOnEnemy");
  // The same kill calls LevelOneStepFive straight after this, so a second later the step is
  // normally 5, which is what the look lesson in TrackPadActiveWithDelay waits for.
  Invoke("TrackPadActiveWithDelay", 1.f);
}

// Reached by the timer after the first kill and again when the walking bot arrives. The second
// time the step is 6, so the pad and both axes open without the look lesson.
void OnBoardingManager::TrackPadActiveWithDelay() {
  if (auto* tpc = inputs.get()) tpc->ResumeMovementOnboarding();
  if (auto* ui = onBoardingUiManager.get()) {
    ui->TrackPad(true);
    // The look lesson comes with the two new bots, once.
    if (Level() == 1 && steps == 5 && !touchPadHintDone_) ui->EnableTouckPadTutorial();
  }
  if (auto* j = variableJoystick.get()) {
    j->axisOptions = AxisOptions::Both;
    j->ResetJoystick();
  }
}

// The second kill: the player is held still and the view levelled while the last bot gets ready to
// walk. NpcPlayer hands the controls back when it arrives.
void OnBoardingManager::MoveOnePlayer() {
  if (Level() != 1 || steps != 5) return;
  steps = 6;
  if (auto* p = mainPlayer.get()) {
    p->StopPlayerMovement(true, "");
    p->StopInput();
  }
  if (auto* t = cameraTarget.get()) t->transform().SetLocalRotation(math::Euler(15, 0, 0));
  if (auto* ui = onBoardingUiManager.get()) {
    ui->TrackPad(false);
    ui->DisableTouckPadTutorial();
  }
  if (auto* j = variableJoystick.get()) j->ResetJoystick();
  if (auto* j = joystickOutput.get()) j->gameObject().SetActive(false);
  AnalyticsHandler::LogDesignEvent("Tutorial:AttackOnEnemy2");
  StartCoroutine(startNpcMovement(1.f));
}

void OnBoardingManager::LevelOneStepFive() {
  if (Level() != 1 || steps != 4) return;
  steps = 5;
  // The stick is reset before its output comes on again, so a direction held from before does not
  // carry over.
  if (auto* j = variableJoystick.get()) j->ResetJoystick();
  if (auto* j = joystickOutput.get()) {
    j->SetEnabled(true);
    j->gameObject().SetActive(true);
  }
  EnableStepFive();
}

void OnBoardingManager::EnableStepFive() {
  if (auto* p = mainPlayer.get()) p->StopInput();
  // Reached twice (the second kill's step and the look lesson): one handler is enough, and the
  // one stored is the one taken off again.
  if (!bombTutorialHandler)
    if (auto* p = Pickup(1)) bombTutorialHandler = p->gameObject().AddComponent<BombTutorialHandler>();
  ShowPickup(1, true);
  if (auto* b = Bot(1)) b->gameObject().SetActive(true);
  if (auto* b = Bot(2)) {
    b->gameObject().SetActive(true);
    if (auto* a = b->myAnimatorController.get()) a->SetAnimatorSpeed(1.2f);
  }
}

void OnBoardingManager::OnDisableTouchPadTutorial() {
  auto* ui = onBoardingUiManager.get();
  // Update calls this on every frame with view input, so it does nothing unless the hint is
  // showing.
  if (!ui || !ui->TouchPadTutorialActive()) return;
  touchPadHintDone_ = true;
  AnalyticsHandler::LogDesignEvent("Tutorial:RotateTutorial");
  ui->DisableTouckPadTutorial();
  if (auto* j = joystickOutput.get()) {
    j->SetEnabled(true);
    j->gameObject().SetActive(true);
  }
  EnableStepFive();
}

Routine OnBoardingManager::startNpcMovement(float delay) {
  NPCTutorialController* chosen = nullptr;
  // Searches from the last bot spawned: bot 2 walks if it is alive, otherwise bot 1.
  for (auto it = aiBotsToMove.rbegin(); it != aiBotsToMove.rend(); ++it)
    if (auto* b = it->get(); b && b->gameObject().activeSelf() && !b->isKilled) {
      chosen = b;
      break;
    }
  botToMove = chosen;
  if (!chosen) co_return;
  if (auto* a = chosen->myAnimatorController.get()) a->Callout(false);
  RotateTowardsTarget(chosen->transform().position());
  co_await WaitForSeconds{delay};
  // Fetched again through the Ref because the bot may have been killed or destroyed during the
  // wait.
  auto* b = botToMove.get();
  if (!b || b->isKilled) co_return;
  // Undoes the 1.2 speed that EnableStepFive gives bot 2.
  if (auto* a = b->myAnimatorController.get()) a->SetAnimatorSpeed(1);
  b->MoveToThePoint(specificTargetForBot);
}

void OnBoardingManager::RotateTowardsTarget(Vec3) {
  GameObject* model = playerTransform.get();
  if (!model) return;
  turn_.Kill();
  Ref<OnBoardingManager> self(this);
  // When the turn ends, pickup 1 changes from being reshown after each throw to respawning by
  // itself. Destroying the handler also ends its subscription, through its OnDestroy. The Ref
  // covers a manager that is gone by then.
  turn_ = tween::DOLocalRotate(model->transform(), Vec3(0), 0.5f).SetEase(tween::Ease::Linear).OnComplete([self] {
    auto* m = self.get();
    if (!m) return;
    if (auto* p = m->Pickup(1)) p->respawn = true;
    if (auto* h = m->bombTutorialHandler.get()) m->runtime().Destroy(h);
    m->bombTutorialHandler.reset();
  });
}

// Called by the bot from NpcPlayer, so the last two pickups appear only once it has reached its
// mark.
void OnBoardingManager::OnTutorialOneBotReachAtTarget() {
  ShowPickup(3, true);
  ShowPickup(4, true);
}

// --- level 2 -----------------------------------------------------------------------------------

void OnBoardingManager::LevelTwoStepThree() {
  if (Level() != 2 || steps != 1) return;
  steps = 2;
  if (auto* ui = onBoardingUiManager.get()) {
    ui->LevelOneStepOne();
    ui->ToggleControls(true);
  }
  JoyStickOutput(true);
  if (auto* ui = onBoardingUiManager.get()) ui->LevelTwoStepThree();
}

// Called whenever a bot takes a bomb in level 2. It neither checks nor changes the step, so each
// such pickup shows bombs 1 and 2 again.
void OnBoardingManager::LevelTwoStepTwo() {
  if (Level() != 2) return;
  auto* ui = onBoardingUiManager.get();
  if (!ui || fireBomb.empty()) return;
  ui->LevelOneStepThree();
  ui->LevelOneStepFour();
  ShowPickup(1, true);
  ShowPickup(2, true);
}

void OnBoardingManager::LevelTwoStepFour() {
  if (Level() != 2 || steps != 3) return;
  steps = 4;
}

// Sends every living bot to the same point; on arrival each chooses its own next move, as level 2
// bots do.
void OnBoardingManager::MovePlayerTowardsBomb() {
  for (auto& r : aiBotsToMove)
    if (auto* b = r.get(); b && b->gameObject().activeSelf() && !b->isKilled) b->MoveToThePoint(bombOnBoardingPosition);
}

// --- both ---------------------------------------------------------------------------------------

void OnBoardingManager::FireBtnInteraction(bool highlight) {
  if (auto* ui = onBoardingUiManager.get()) ui->FireBtnInteraction(highlight);
}

void OnBoardingManager::OnPlayerFire() {
  if (auto* p = mainPlayer.get()) {
    // The time is taken before firing, while the bomb is still in hand. A press with an empty hand
    // leaves the old time, so it cannot delay the bomb's return.
    if (p->IsWeaponEquiped()) lastThrowAt_ = Time::time();
    p->PlayerFire();
  }
  // Raised on every press, whether or not a bomb was thrown.
  if (onSecondBombTutorial) onSecondBombTutorial->Invoke();
}

void OnBoardingManager::LevelEnd(float sec) {
  // A second call for the same end (two bots falling to one blast) must not count it twice.
  if (levelEnded_ || AvailableBots() || steps == 5) return;
  const int level = Level();
  if (level != 1 && level != 2) return;
  levelEnded_ = true;
  AnalyticsHandler::LogDesignEvent(level == 1 ? "Tutorial:AttackOnEnemy3" : "Tutorial:Finish");
  // Stored before the wait and the popup, so a game closed in between keeps the win; after level
  // 2, Start then shows the end popup.
  if (onBoardingLevel) onBoardingLevel->ApplyChange(1);
  StartCoroutine(GameOver(sec));
}

Routine OnBoardingManager::GameOver(float sec) {
  // Control is taken away before the wait, so the player cannot move or fire during the 2 seconds
  // a bot's death asks for.
  JoyStickOutput(false);
  if (auto* p = mainPlayer.get()) {
    p->StopPlayerMovement(true, "");
    p->StopInput();
  }
  co_await WaitForSeconds{sec};
  if (auto* popups = PopupsManager::Instance) endPopup_ = popups->ShowPopup(PopupName::OnboardingEnd);
}
