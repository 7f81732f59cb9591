#include <gtest/gtest.h>

#include "PlayerFixture.h"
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
    pad->respawn = false;
    rt.RunFrames(2);
    ASSERT_EQ(gm->mainPlayer.get(), p);
    const Vec3 start = p->transform().position();

    // Sprint there.
    sprint(true);
    rt.RunFrames(1);
    sprint(false);
    EXPECT_TRUE(p->isSprinting());
    EXPECT_FALSE(booster->booster->interactable);
    forward(true);
    bool armed = rt.RunUntil([&] { return p->IsWeaponEquiped(); }, 6.f, 1.f / 50.f);
    forward(false);
    ASSERT_TRUE(armed) << "walked to " << p->transform().position().z;
    EXPECT_GT(p->transform().position().z, start.z + 3.f);
    EXPECT_FALSE(pad->IsFull());
    EXPECT_EQ(p->myWeaponController->playerFireType(), BombTypes::Regular);

    // The arc shows where the bomb will go.
    Run(0.2f);
    ProjectileArc* arc = p->myWeaponController->projectileArc;
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(arc->gameObject().activeInHierarchy());
    EXPECT_GT(arc->lineRenderer->positionCount(), 2u);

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
    if (auto* b = p->myWeaponController->bomb.get()) {
      EXPECT_GT(b->transform().position().z, thrownAt.z) << "it flies forward";
    }
  }
};

TEST_F(PlayerDrivingTest, KeyboardWalksToAPadPicksUpABombAndThrowsIt) {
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
