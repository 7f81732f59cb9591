/*
 * Runs the human combatant from the wait before the match to the delayed defeat. Start registers
 * the player, loads stats and, when a start event is set, holds the body until GameStarted.
 * Pickups arm the weapon, PlayerFire empties it in a timed burst, and hits either hurt, freeze or
 * lead to Die. The flags started_, killed and isFreeze are shared by these paths: each one that
 * hands controls back checks them first, so a thaw, a late start and a death can arrive in
 * different orders.
 */
#include "combatants/PlayerController.h"

#include <stdexcept>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "audio/SoundManager.h"
#include "bombs/WeaponController.h"
#include "bots/FieldView.h"
#include "combatants/AnimatorController.h"
#include "combatants/HealthManager.h"
#include "combatants/IceCubeVfx.h"
#include "combatants/InteractionHandler.h"
#include "combatants/LocomotionInputs.h"
#include "combatants/SprintBooster.h"
#include "combatants/ThirdPersonController.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "match/GameManager.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"
#include "services/AnalyticsHandler.h"

using namespace engine;
using BaseArchitecture::Events::EventHandler;

PlayerOnBoardingLink* PlayerOnBoardingLink::Instance = nullptr;

namespace {
constexpr float kBurstGap = 0.25f;
constexpr float kDeathDelay = 0.5f;
constexpr float kEarlyLevelDamage = 10;
}  // namespace

PlayerController::PlayerController() {
  // These names must match the strings given to Invoke and CancelInvoke, which find the delayed
  // calls by name.
  RegisterInvokable("PlayerFire", [this] { PlayerFire(); });
  RegisterInvokable("LooseWithDelay", [this] { LooseWithDelay(); });
}

// Gives the growth in percent: a base of 4 and a current range of 5 give (5 - 4) / 4 * 100 = 25.
float PlayerController::RangeIncreasePercentage(float baseRange, float currentRange) {
  if (baseRange <= 0) return 0;  // a catalogue without a base range cannot scale anything
  return (currentRange - baseRange) / baseRange * 100.f;
}

// A missing variable reads as level 0. That counts as onboarding in Start, yet matches none of the
// scripted steps, which test for level 1 or 2.
int PlayerController::OnBoardingLevel() const { return onBoardingLevel ? onBoardingLevel->Value : 0; }

void PlayerController::Start() {
  if (!thirdPersonController) thirdPersonController = GetComponent<ThirdPersonController>();
  if (!_playerAnimator) _playerAnimator = GetComponent<AnimatorController>();
  // Up to level 2 the player is not entered in the match's list and keeps the stats set on the
  // component.
  if (OnBoardingLevel() > 2) {
    if (auto* gm = GameManager::Instance.get()) {
      gm->players.push_back(EliminationData{Ref<Controller>(this), 0});
      // The main player and the followed transform are filled only when empty, so an earlier
      // assignment wins.
      if (!gm->mainPlayer) gm->mainPlayer = this;
      if (!gm->playerTransform) gm->playerTransform = &transform();
    }
    LoadCharacterStats();
  }
  if (_playerAnimator && playerInventoryManager) {
    try {
      _playerAnimator->SetAnimOverride(playerInventoryManager->GetCurrentCharacterIndex());
    } catch (const std::out_of_range& e) {
      Log::Error(std::string("[PlayerController] ") + e.what());
    }
  }
  // Must follow LoadCharacterStats, which may replace defaultSpeed. Both speeds get the same
  // value, so only TogglePlayerSprint makes the player faster.
  if (auto* tpc = thirdPersonController.get()) tpc->MoveSpeed = tpc->SprintSpeed = defaultSpeed;
  if (OnGameStart && !startSubscribed_) {
    // The info graphic and the countdown come first: the body waits where it was placed.
    started_ = false;
    OnGameStart->Handler.Subscribe(EventHandler<void()>::Bind(this, &PlayerController::GameStarted));
    startSubscribed_ = true;
    playerControls = false;
    if (auto* tpc = thirdPersonController.get()) tpc->StopMovement();
    SetPickups(false);
  }
}

void PlayerController::OnDestroy() { UnsubscribeStart(); }

void PlayerController::UnsubscribeStart() {
  // The flag is set only where OnGameStart was found non-null, so this check also covers the
  // dereference below. It lets both GameStarted and OnDestroy call in without removing the handler
  // twice.
  if (!startSubscribed_) return;
  OnGameStart->Handler.Unsubscribe(EventHandler<void()>::Bind(this, &PlayerController::GameStarted));
  startSubscribed_ = false;
}

void PlayerController::SetPickups(bool on) {
  if (MyInteractionHandler) MyInteractionHandler->gameObject().SetActive(on);
}

void PlayerController::GameStarted() {
  // Leaving the event first makes the start a one-time step for this player.
  UnsubscribeStart();
  if (started_) return;
  started_ = true;
  // A player who died while waiting keeps pickups and controls off.
  if (killed) return;
  SetPickups(true);
  // Presses made while waiting (a jump, a held sprint flag) are not carried into play.
  if (auto* in = GetComponent<LocomotionInputs>()) {
    in->jump = false;
    in->sprint = false;
  }
  if (isFreeze) return;  // the thaw gives the controls back
  playerControls = true;
  if (auto* tpc = thirdPersonController.get()) tpc->UnFreezeInput();
}

void PlayerController::LoadCharacterStats() {
  if (!playerInventoryManager || !charactersData) {
    Log::Error("[PlayerController] no profile or character catalogue: the editor stats stay");
    return;
  }
  const int character = playerInventoryManager->GetCurrentCharacterIndex();
  try {
    powerUps = charactersData->GetPowerUp(character, playerInventoryManager->GetCurrentCharacterPowerUpIndex());
    // Entry 0 is the character's base range, against which the view widening is measured. Both
    // lookups come before any stat is applied, so a throw from either leaves speed, health, throw
    // range and view as they were.
    const float baseRange = charactersData->GetPowerUp(character, 0).bombRange;
    defaultSpeed = powerUps->speed;
    if (myHealthManager) myHealthManager->SetPlayerHealth(powerUps->health);
    if (myWeaponController) myWeaponController->AdjustSpeed = powerUps->bombRange;
    if (auto* fov = playerFov.get()) fov->IncreaseFieldOfView(RangeIncreasePercentage(baseRange, powerUps->bombRange));
  } catch (const std::exception& e) {
    // The profile is mended on load, so this is a catalogue that lost a character.
    powerUps.reset();
    Log::Error(std::string("[PlayerController] cannot load the character's stats: ") + e.what());
  }
}

void PlayerController::PlayAtBody(const SoundMetaData& s) {
  if (auto* sm = SoundManager::Instance) sm->PlaySound(s, transform().position());
}

void PlayerController::RaiseFireButton(bool on) {
  if (onPlayerFireBtnStatus) onPlayerFireBtnStatus->Raise(on);
}

void PlayerController::HoldingBombOff() {
  if (auto* a = _playerAnimator.get()) a->SetAnimationForHoldingBomb(false);
}

// Shows the bomb in hand, lights the fire button and readies the weapon before any onboarding step
// runs. Outside the scripted levels there is no link and the work ends there.
void PlayerController::OnWeaponEquiped(BombTypes bombType) {
  if (auto* a = _playerAnimator.get()) a->SetAnimationForHoldingBomb(true);
  RaiseFireButton(true);
  if (myWeaponController) myWeaponController->EnableFire(bombType);
  auto* onboarding = PlayerOnBoardingLink::Instance;
  if (!onboarding) return;
  if (OnBoardingLevel() == 1) {
    if (onboarding->Steps() <= 4) onboarding->FireBtnInteraction(false);
    onboarding->LevelOneStepThree();
  } else if (OnBoardingLevel() == 2) {
    onboarding->LevelTwoStepTwo();
    // The step is read after LevelTwoStepTwo has run, so the event depends on where that call left
    // the tutorial.
    if (onboarding->Steps() == 2) AnalyticsHandler::LogDesignEvent("Tutorial:BombCollection2");
  }
}

// Throws one bomb and schedules itself until the burst is spent. With bombsToEquip at 3, throws
// come at 0, 0.25 and 0.5 seconds, and the third disarms the weapon.
void PlayerController::PlayerFire() {
  // Nothing in hand (a key press with no bomb, a stale delayed throw) or a dead thrower: nothing
  // to throw.
  if (killed || !IsWeaponEquiped()) return;
  PlayAtBody(ThrowBombSound);
  // The throw animation is triggered for the first bomb of a burst only.
  if (casheBombsEquip == 0)
    if (auto* a = _playerAnimator.get()) a->TriggerAnimationForThrowingBomb();
  myWeaponController->Fire();
  RaiseFireButton(false);
  ++casheBombsEquip;
  if (casheBombsEquip < bombsToEquip) {
    Invoke("PlayerFire", kBurstGap);
  } else {
    CancelInvoke("PlayerFire");
    OnDisableWeapon();
  }
}

void PlayerController::OnDisableWeapon() {
  RaiseFireButton(false);
  if (myWeaponController) myWeaponController->DisableFire();
  // The next weapon must start counting from zero, also when a hit cut the last burst short.
  casheBombsEquip = 0;
}

void PlayerController::OnHealthCollected(int healAmount) {
  if (myHealthManager) myHealthManager->HealPlayer(healAmount);
  auto* onboarding = PlayerOnBoardingLink::Instance;
  if (OnBoardingLevel() == 2 && onboarding && onboarding->Steps() < 4) {
    // Picking up health ends the protection that the scripted first hit set, so explosions can
    // hurt again.
    playerHitOnce = false;
    onboarding->LevelTwoStepFour();
  }
}

// Applies an explosion in a fixed order: guards, damage override, damage, onboarding reaction,
// disarming, then either the hit animation or death.
void PlayerController::OnExplosiveBombHit(float damage, bool bullet, Controller* bombOwner) {
  if (!myHealthManager) return;
  // A hit is dropped whole during the cooldown, behind a shield or after the scripted first hit,
  // so it does not disarm the player either.
  if (!myHealthManager->CheckIfCoolDownTimeComplete() || playerHitOnce || isShieldActive) return;
  auto* onboarding = PlayerOnBoardingLink::Instance;
  const bool tutorialTwo = OnBoardingLevel() == 2;
  // Read once before the damage, so the override and the kit drop below judge the same step.
  // Without a link it is 0.
  const int step = onboarding ? onboarding->Steps() : 0;
  // The incoming damage is replaced on early levels. Onboarding level 2 uses 10 at step 4 and 50
  // at other steps; otherwise match levels up to 3 use 10. Later levels keep the bomb's own value.
  if (tutorialTwo) {
    if (step == 4) {
      damage = 10;
    } else {
      damage = 50;
      AnalyticsHandler::LogDesignEvent("Tutorial:HitDamge");
    }
  } else if (currentLevel && currentLevel->Value <= 3) {
    damage = kEarlyLevelDamage;
  }
  myHealthManager->ApplyDamage(damage, currentLevel.get());
  if (tutorialTwo && step <= 3) {
    // Blocks further explosions until OnHealthCollected clears it, giving the player time to reach
    // one of the kits dropped here.
    playerHitOnce = true;
    if (onboarding) myHealthManager->OnBoardingHealingKit(onboarding->HealingKitPositions());
  }
  // Being hit costs the bomb in hand, whether or not the hit is fatal.
  if (IsWeaponEquiped()) {
    HoldingBombOff();
    OnDisableWeapon();
  }
  // The killed test keeps a second hit on the body from running Die again, which would rank the
  // player and reward a bomber twice.
  if (!myHealthManager->HealthEnd() || killed) {
    if (auto* a = _playerAnimator.get()) a->SetAnimatorTrigger("Hit");
    return;
  }
  Die(bombOwner, true);
}

// Takes the damage as passed, without the level overrides used for explosions. The base handler is
// given the hit unless it is the fatal one, which goes to Die.
void PlayerController::OnIceBombHit(float damage, float freezeTime, Controller* bombOwner) {
  if (!myHealthManager) return;
  myHealthManager->ApplyDamage(damage, currentLevel.get());
  if (IsWeaponEquiped()) {
    HoldingBombOff();
    OnDisableWeapon();
  }
  if (!myHealthManager->HealthEnd() || killed) {
    Controller::OnIceBombHit(damage, freezeTime, bombOwner);
    return;
  }
  Die(bombOwner, false);
}

// The one path into death for both bomb kinds. The explosion handler also asks for the joystick
// output to be disabled; the ice handler does not.
void PlayerController::Die(Controller* bombOwner, bool stopJoystick) {
  // A running sprint ends with the player (no trail on the body), and a burst's next throw
  // never comes.
  TogglePlayerSprint(false);
  CancelInvoke("PlayerFire");
  // From here InPlay is false, so a late match start, a thaw or a new sprint cannot put the body
  // back into play.
  killed = true;
  isKilled = true;  // bots and volumes stop treating the body as a live combatant
  SetPickups(false);
  if (stopJoystick)
    if (auto* gm = GameManager::Instance.get()) gm->DisableJoystickOutput();
  // Half a second passes before the defeat is handled, leaving the death animation and effect some
  // time on screen.
  Invoke("LooseWithDelay", kDeathDelay);
  StopPlayerMovement(true, "Die");
  KillPlayer();
  // The bomber may be null, in which case nobody gets the health ability.
  if (bombOwner) bombOwner->ApplyHealthAbility();
}

void PlayerController::KillPlayer() {
  if (auto* gm = GameManager::Instance.get()) gm->SetPlayerRank(this);
  if (soundData) PlayAtBody(*soundData);
  // An unknown template is skipped, so a missing effect does not hold up the rest of the death.
  if (!deathVfx.empty() && Templates::Has(deathVfx))
    Templates::Instantiate(deathVfx, Placement{transform().position(), Quat(1, 0, 0, 0)});
}

void PlayerController::LooseWithDelay() {
  // A death on onboarding level 2 loads the onboarding scene instead of ending a match.
  if (OnBoardingLevel() == 2) {
    runtime().scenes().LoadScene("BlastaraOnBoarding");
    return;
  }
  if (auto* gm = GameManager::Instance.get()) gm->OnGameEnd();
}

// Only a dead player loses input and controls here; with isDead false this just triggers the
// animation.
void PlayerController::StopPlayerMovement(bool isDead, const std::string& anim) {
  if (isDead) {
    if (auto* tpc = thirdPersonController.get()) tpc->FreezeInput();
    playerControls = false;
  }
  if (auto* a = _playerAnimator.get()) a->SetAnimatorTrigger(anim);
}

void PlayerController::StopInput() {
  if (auto* tpc = thirdPersonController.get()) tpc->DisableMove();
}

void PlayerController::Revive() {
  if (auto* a = _playerAnimator.get()) a->SetAnimatorTrigger("Revive");
  if (auto* tpc = thirdPersonController.get()) tpc->UnFreezeInput();
  playerControls = true;
}

void PlayerController::SetJoystickOutput(bool on) {
  if (auto* gm = GameManager::Instance.get())
    if (auto* j = gm->joystickOutput.get()) j->SetEnabled(on);
}

void PlayerController::FreezeCharacter() {
  isFreeze = true;
  // Speed 0 holds the current pose under the ice; the thaw sets it back to 1.
  if (auto* a = _playerAnimator.get()) a->SetAnimatorSpeed(0);
  if (iceCubeVfx) iceCubeVfx->SetPosAndScale(true);
  if (auto* tpc = thirdPersonController.get()) tpc->FreezeMovement();
  SetJoystickOutput(false);
  playerControls = false;
}

void PlayerController::UnFreezeCharacter() {
  isFreeze = false;
  if (iceCubeVfx) iceCubeVfx->SetPosAndScale(false);
  // Restored before the InPlay check, since a player who died while frozen would otherwise stay
  // stuck in one pose.
  if (auto* a = _playerAnimator.get()) a->SetAnimatorSpeed(1);
  SetJoystickOutput(true);
  // A dead player stays down even if a freeze ends after the fatal hit, and a thaw before the
  // match starts leaves the body waiting for the start.
  if (!InPlay()) return;
  if (auto* tpc = thirdPersonController.get()) tpc->ResumeMovement();
  playerControls = true;
}

void PlayerController::TogglePlayerSprint(bool isSprinting) {
  // Start and end pair up: a start while frozen is dropped, and so is a repeated start or an end
  // without a start, so the speed and throw multipliers never compound.
  if (isSprinting == sprinting_) return;
  // Only starts are refused. An end must pass even when frozen or dead, because Die relies on it
  // to clear the trail and the speeds.
  if (isSprinting && (isFreeze || !InPlay())) return;
  sprinting_ = isSprinting;
  if (auto* trail = SprintTrailParticle.get()) {
    if (isSprinting) {
      PlayAtBody(sprintSound);
      trail->EnableAndSetVfxPosition();
    } else {
      trail->DisableVfx();
    }
    trail->gameObject().SetActive(isSprinting);
  } else if (isSprinting) {
    PlayAtBody(sprintSound);
  }
  if (auto* tpc = thirdPersonController.get()) {
    if (isSprinting) {
      // With a default speed of 4 and a multiplier of 2 the player runs at 8. The end assigns the
      // default again instead of dividing, so no rounding error builds up.
      tpc->MoveSpeed *= sprintSpeedMultiplier;
      tpc->SprintSpeed *= sprintSpeedMultiplier;
    } else {
      tpc->MoveSpeed = tpc->SprintSpeed = defaultSpeed;
    }
  }
  if (auto* a = _playerAnimator.get()) a->ActionOnSprintUpdate(isSprinting);
  if (myWeaponController) myWeaponController->SetFiringSpeed(isSprinting);
}
