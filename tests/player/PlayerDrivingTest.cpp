/*
 * Plays the player through keys and gamepad controls instead of calling its methods. Two shared
 * scenarios, one sprinting to a pad and throwing, the other holding controls until the match
 * starts, take callbacks that press or release a control, so both devices must give the same
 * results. Device state passes through the input map to named buttons, which components read while
 * frames run, so a press needs at least one frame before its release.
 */
#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "architecture/events/GameEvent.h"
#include "bombs/BombCollection.h"
#include "bombs/BombExecution.h"
#include "bombs/ProjectileArc.h"
#include "bombs/WeaponController.h"
#include "combatants/SprintBooster.h"
#include "combatants/ThirdPersonController.h"
#include "engine/input/InputMap.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Ui.h"
#include "engine/window/Platform.h"
#include "input/SprintButton.h"

namespace playertest {
using namespace engine;

namespace {

// What the HUD's fire button does for the keyboard and the gamepad: a "Fire" press reaches the
// match controller, which throws for the player.
class FireKey : public Component {
 public:
  void Update() override {
    // The throw goes through the match and not straight to the player. With no match present the
    // press is ignored.
    if (Input::Get().GetButtonDown("Fire"))
      if (auto* gm = GameManager::Instance.get()) gm->OnPlayerFire();
  }
};

}  // namespace

class PlayerDrivingTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // Raw keys and gamepad go through the authored input map, as in the window.
    rt.AddSystem<HeadlessSystem>(InputMap::LoadDefault());
  }

  // Walks the player onto a regular pad ahead of it, arms, shows the arc and throws, all
  // through the devices. `press` and `release` hold or let go of the "forward" control.
  void DriveToPadAndThrow(const std::function<void(bool)>& forward, const std::function<void(bool)>& fire,
                          const std::function<void(bool)>& sprint) {
    Ground();
    GameManager* gm = Match();
    rt.CreateObject("FireKey")->AddComponent<FireKey>();
    PlayerController* p = Player();
    SpeedBooster* booster = BuildSprintButton(rt, nullptr, p, onBoarding);
    GameObject* padGo = Templates::Instantiate(scenes::combat_paths::RegularPad, Placement{{0, 0, 6}, {}});
    auto* pad = padGo->GetComponent<BombCollection>();
    // Without respawn an emptied pad stays empty, so the later check that it is no longer full
    // cannot be upset by a refill.
    pad->respawn = false;
    rt.RunFrames(2);
    ASSERT_EQ(gm->mainPlayer.get(), p);
    const Vec3 start = p->transform().position();

    // Sprint there.
    sprint(true);
    // This frame is when the press gets read. Releasing at once would leave nothing for the button
    // to notice.
    rt.RunFrames(1);
    sprint(false);
    EXPECT_TRUE(p->isSprinting());
    EXPECT_FALSE(booster->booster->interactable);
    forward(true);
    // Steps at 50 frames a second until a bomb is in hand, and gives up with false after 6 s.
    bool armed = rt.RunUntil([&] { return p->IsWeaponEquiped(); }, 6.f, 1.f / 50.f);
    // Released before the assertion, which would leave the function on failure with the control
    // still held.
    forward(false);
    ASSERT_TRUE(armed) << "walked to " << p->transform().position().z;
    // More than 3 units covered shows that the bomb came from the pad ahead and was not in hand
    // from the start.
    EXPECT_GT(p->transform().position().z, start.z + 3.f);
    EXPECT_FALSE(pad->IsFull());
    EXPECT_EQ(p->myWeaponController->playerFireType(), BombTypes::Regular);

    // The arc comes up with the aim; nobody watches this runtime, so its line is not solved.
    Run(0.2f);
    ProjectileArc* arc = p->myWeaponController->projectileArc;
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(arc->gameObject().activeInHierarchy());
    EXPECT_EQ(arc->lineRenderer->positionCount(), 0u);

    fire(true);
    rt.RunFrames(1);
    fire(false);
    GameObject* bomb = p->myWeaponController->bomb.get();
    ASSERT_NE(bomb, nullptr) << "the throw left the hand";
    EXPECT_NE(bomb->GetComponent<BombExecution>(), nullptr);
    EXPECT_EQ(bomb->GetComponent<BombExecution>()->owner, p);
    EXPECT_FALSE(p->IsWeaponEquiped());
    const Vec3 thrownAt = bomb->transform().position();
    Run(0.3f);
    // The bomb may already have landed and gone after 0.3 s, so its flight is checked only while
    // it exists.
    if (auto* b = p->myWeaponController->bomb.get()) {
      EXPECT_GT(b->transform().position().z, thrownAt.z) << "it flies forward";
    }
  }


  // Holds every control of a device through the countdown, standing on a pad: nothing happens
  // until the match starts, and then everything does.
  void WaitForTheStart(const std::function<void(bool)>& forward, const std::function<void(bool)>& jump,
                       const std::function<void(bool)>& sprint) {
    Ground();
    Match();
    auto start = std::make_shared<BaseArchitecture::Events::GameEvent>();
    PlayerController* p = scenes::BuildPlayer(rt, Vec3(0, 0.05f, 0));
    // The start event has to be attached before the first frames, so that the player waits for it.
    p->OnGameStart = start;
    SpeedBooster* booster = BuildSprintButton(rt, nullptr, p, onBoarding);
    GameObject* padGo = Templates::Instantiate(scenes::combat_paths::RegularPad, Placement{{0, 0, 0}, {}});
    auto* pad = padGo->GetComponent<BombCollection>();
    pad->respawn = false;
    rt.RunFrames(2);
    const Vec3 at = p->transform().position();
    forward(true);
    sprint(true);
    jump(true);
    // The highest point is tracked frame by frame, because a jump could rise and land again before
    // the final position is read.
    float highest = at.y;
    // 100 frames of 1/50 s make a wait of 2 s.
    for (int i = 0; i < 100; ++i) {
      rt.RunFrames(1, 1.f / 50.f);
      highest = std::max(highest, p->transform().position().y);
    }
    // Sprint and jump are let go before the start, but forward stays held: walking should begin by
    // itself, while the earlier jump must be forgotten.
    sprint(false);
    jump(false);
    EXPECT_LT(glm::distance(p->transform().position(), at), 0.05f) << "no walking before the start";
    EXPECT_LT(highest - at.y, 0.05f) << "no jumping before the start";
    EXPECT_FALSE(p->isSprinting());
    EXPECT_TRUE(booster->IsReady()) << "the booster is not spent while waiting";
    EXPECT_TRUE(pad->IsFull()) << "no pickups before the start";
    EXPECT_FALSE(p->IsWeaponEquiped());

    start->Invoke();
    // The peak starts afresh, so the next half second is judged on its own.
    highest = at.y;
    for (int i = 0; i < 25; ++i) {
      rt.RunFrames(1, 1.f / 50.f);
      highest = std::max(highest, p->transform().position().y);
    }
    EXPECT_TRUE(p->IsWeaponEquiped()) << "the pad underfoot is taken as play starts";
    EXPECT_LT(highest - at.y, 0.05f) << "a jump pressed while waiting is not carried into play";
    EXPECT_GT(p->transform().position().z, at.z + 0.5f) << "the held control walks once play starts";
    // Sprint needs a new press after the start, as the one made while waiting was ignored.
    sprint(true);
    rt.RunFrames(1);
    sprint(false);
    EXPECT_TRUE(p->isSprinting());
    forward(false);
  }
};

TEST_F(PlayerDrivingTest, KeyboardControlsWaitForTheMatchStart) {
  Input& in = Input::Get();
  WaitForTheStart([&](bool on) { in.SetKey("W", on); }, [&](bool on) { in.SetKey("J", on); },
                  [&](bool on) { in.SetKey("Left Shift", on); });
}

TEST_F(PlayerDrivingTest, GamepadControlsWaitForTheMatchStart) {
  Input& in = Input::Get();
  in.SetGamepadConnected(true);
  // Pushing the stick forward reads as -1 on this axis, and 0 is its centre.
  WaitForTheStart([&](bool on) { in.SetGamepadAxis("lefty", on ? -1.f : 0.f); },
                  [&](bool on) { in.SetGamepadButton("b", on); },
                  [&](bool on) { in.SetGamepadButton("leftshoulder", on); });
}

TEST_F(PlayerDrivingTest, KeyboardWalksToAPadPicksUpABombAndThrowsIt) {
  // The callbacks keep a reference to the shared input object, so each press changes the state
  // that the running frames read.
  Input& in = Input::Get();
  DriveToPadAndThrow([&](bool on) { in.SetKey("W", on); }, [&](bool on) { in.SetKey("Space", on); },
                     [&](bool on) { in.SetKey("Left Shift", on); });
}

TEST_F(PlayerDrivingTest, GamepadWalksToAPadPicksUpABombAndThrowsIt) {
  Input& in = Input::Get();
  in.SetGamepadConnected(true);
  DriveToPadAndThrow([&](bool on) { in.SetGamepadAxis("lefty", on ? -1.f : 0.f); },
                     [&](bool on) { in.SetGamepadButton("a", on); },
                     [&](bool on) { in.SetGamepadButton("leftshoulder", on); });
}

}  // namespace playertest
