/*
 * Drives the sprint button through its full cycle: a press starts the sprint and drains the timer,
 * the end of the drain stops the sprint and starts the refill, and the end of the refill unlocks
 * the button. Presses come from the click event, the keyboard, a finger and a direct call, and the
 * tests then advance simulated time and read the timer text, fill amount, move speed and lock.
 * Further tests cover the long tutorial sprint, a frozen player, a timer without its image and the
 * separate cool-down overlay.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "combatants/CoolDownTimer.h"
#include "combatants/SprintBooster.h"
#include "combatants/ThirdPersonController.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "input/SprintButton.h"

namespace playertest {
using namespace engine;

namespace {

// Every text the timer showed, in order, without repeats.
class TextLog : public Component {
 public:
  Ref<BoosterTImer> timer;
  std::vector<std::string> shown;
  // Sampling in LateUpdate reads the text after that frame's updates. Comparing with the last
  // entry drops only consecutive repeats, so "0.0" can appear once for the drain and again for the
  // refill.
  void LateUpdate() override {
    auto* t = timer.get();
    if (t && (shown.empty() || shown.back() != t->text())) shown.push_back(t->text());
  }
};

// Text that does not start with a number gives 0, since strtof reports no error here.
float Number(const std::string& s) { return std::strtof(s.c_str(), nullptr); }

}  // namespace

class SprintBoosterTest : public PlayerTest {
 protected:
  SpeedBooster* Button(PlayerController* p) {
    SpeedBooster* b = BuildSprintButton(rt, nullptr, p, onBoarding);
    // One frame lets the button and its timer start before a test presses it.
    rt.RunFrames(1);
    return b;
  }
};

TEST_F(SprintBoosterTest, DrainsTwoSecondsSprintingThenRefillsInThreePointOneAndUnlocks) {
  onBoarding->Value = 1;  // no character stats: stamina 2, cool-down 3.1
  PlayerController* p = Player();
  SpeedBooster* booster = Button(p);
  BoosterTImer* timer = booster->timer.get();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->text(), "2");
  EXPECT_FLOAT_EQ(timer->fillImage->fillAmount, 1);
  auto* log = booster->gameObject().AddComponent<TextLog>();
  // The log is attached before the press, so its first entry is the start of the drain.
  log->timer = timer;

  booster->booster->onClick.Invoke();
  EXPECT_FALSE(booster->booster->interactable);
  EXPECT_TRUE(p->isSprinting());
  EXPECT_FALSE(timer->firstTransform->gameObject().activeSelf()) << "rings hide while sprinting";
  const float walk = p->defaultSpeed;
  EXPECT_FLOAT_EQ(p->thirdPersonController->MoveSpeed, walk * 2);

  // Half of the 2 s stamina is gone: the text is near 1.0 and the fill near 0.5. The tolerances
  // allow for the one-decimal text and a frame of drift.
  Run(1.f);
  EXPECT_NEAR(Number(timer->text()), 1.0f, 0.06f);
  EXPECT_NEAR(timer->fillImage->fillAmount, 0.5f, 0.03f);
  EXPECT_TRUE(p->isSprinting());
  // 2.1 s after the press the drain is over and the 3.1 s refill has begun.
  Run(1.1f);
  EXPECT_FALSE(p->isSprinting()) << "sprint ends with the drain";
  EXPECT_FLOAT_EQ(p->thirdPersonController->MoveSpeed, walk);
  EXPECT_FALSE(booster->booster->interactable) << "locked while refilling";
  // The refill ends about 5.1 s after the press. This stops at 5.0 s, where the button must still
  // be locked, and the next 0.2 s crosses the end.
  Run(2.9f);
  EXPECT_FALSE(booster->booster->interactable);
  Run(0.2f);
  EXPECT_TRUE(booster->booster->interactable);
  EXPECT_EQ(timer->text(), "2");
  EXPECT_FLOAT_EQ(timer->fillImage->fillAmount, 1);
  EXPECT_TRUE(timer->firstTransform->gameObject().activeSelf());

  // 2.0 counts down to 0.0, then 3.1 to 0.0, then the rest text.
  const auto& s = log->shown;
  ASSERT_GE(s.size(), 6u);
  EXPECT_EQ(s[0], "2.0");
  auto zero = std::find(s.begin(), s.end(), "0.0");
  ASSERT_NE(zero, s.end());
  ASSERT_NE(zero + 1, s.end());
  EXPECT_EQ(*(zero + 1), "3.1");
  EXPECT_EQ(s[s.size() - 2], "0.0");
  EXPECT_EQ(s.back(), "2");
  // The bound leaves out the last entry, because the rest text "2" is higher than the "0.0" before
  // it.
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    if (s[i - 1] == "0.0") continue;  // the refill starts over at 3.1
    EXPECT_LT(Number(s[i]), Number(s[i - 1])) << "at " << i;
  }
}

TEST_F(SprintBoosterTest, KeyboardSprintPressesTheButtonOnlyWhenReady) {
  onBoarding->Value = 1;
  PlayerController* p = Player();
  SpeedBooster* booster = Button(p);
  Input::Get().SetButton("Sprint", true);
  rt.RunFrames(1);
  EXPECT_TRUE(p->isSprinting());
  // Starts a new input frame, so the press just made no longer counts as new when the key is
  // released.
  Input::Get().BeginFrame();
  Input::Get().SetButton("Sprint", false);
  Run(1.f);
  // A second press during the drain does nothing.
  Input::Get().SetButton("Sprint", true);
  rt.RunFrames(1);
  Input::Get().BeginFrame();
  // This is about 2.2 s after the first press. Had the second press restarted the 2 s drain, the
  // sprint would still be running until about 3 s.
  Run(1.2f);
  EXPECT_FALSE(p->isSprinting());
  EXPECT_FALSE(booster->booster->interactable);
}

TEST_F(SprintBoosterTest, AFingerTapOnTheButtonSprints) {
  onBoarding->Value = 1;
  auto* uiSystem = rt.AddSystem<ui::UiSystem>();
  // Input and the UI get the same screen size so that the pointer position falls on the button
  // where the UI laid it out.
  uiSystem->SetScreenSize({1280, 720});
  Input::Get().SetScreenSize({1280, 720});
  GameObject* hud = ui::CreateUiObject(rt, "Hud");
  hud->AddComponent<ui::Canvas>();
  ui::GetRect(hud)->Stretch();
  PlayerController* p = Player();
  SpeedBooster* booster = BuildSprintButton(rt, &hud->transform(), p, onBoarding);
  rt.RunFrames(2);
  Vec2 at = ui::GetRect(&booster->gameObject())->ScreenCenter();
  // 640 is the middle of the 1280 wide screen.
  EXPECT_GT(at.x, 640.f) << "on the right-hand side";
  Input::Get().BeginFrame();
  Input::Get().PointerDown(1, at);
  // Press and release go into separate frames, so the UI sees the finger go down before it comes
  // up.
  rt.Step(1.f / 60.f);
  Input::Get().BeginFrame();
  Input::Get().PointerUp(1, at);
  rt.Step(1.f / 60.f);
  EXPECT_TRUE(p->isSprinting());
  EXPECT_FALSE(booster->booster->interactable);
}

TEST_F(SprintBoosterTest, TutorialSprintLastsThreeHundredSecondsUntilResetCutsItToTheStamina) {
  FakeOnBoarding onboarding;
  onboarding.step = 2;
  // The link has to be in place before the player and button are built, and the local object must
  // outlive their use in this test.
  PlayerOnBoardingLink::Instance = &onboarding;
  onBoarding->Value = 2;
  PlayerController* p = Player();
  SpeedBooster* booster = Button(p);
  booster->Sprint();
  EXPECT_EQ(onboarding.calls.back(), "LevelTwoStepThree");
  EXPECT_EQ(analytics->DesignIds(), std::vector<std::string>{"Tutorial:BoosterActivated"});
  Run(10.f);
  // 300 s less the 10 s just run leaves 290.
  EXPECT_NEAR(Number(booster->timer->text()), 290.f, 0.1f);
  EXPECT_TRUE(p->isSprinting());

  booster->ResetBooster();
  EXPECT_FLOAT_EQ(booster->timer->fillImage->fillAmount, 1) << "the drain restarts from full";
  // After the reset the timer runs on the 2 s stamina: 1 s leaves 1, and another 1.1 s ends the
  // sprint.
  Run(1.f);
  EXPECT_NEAR(Number(booster->timer->text()), 1.f, 0.06f);
  Run(1.1f);
  EXPECT_FALSE(p->isSprinting());
  // The reset was 5.4 s ago by now, past the 2 s drain plus the 3.1 s refill.
  Run(3.3f);
  EXPECT_TRUE(booster->booster->interactable);
}

TEST_F(SprintBoosterTest, MissingFillImageIsReportedAndLeavesTheTimerIdle) {
  LogCapture log;
  GameObject* go = nullptr;
  BoosterTImer* timer = nullptr;
  {
    ConstructionScope scope(rt);
    go = ui::CreateUiObject(rt, "Broken");
    timer = go->AddComponent<BoosterTImer>();
  }
  rt.RunFrames(1);
  EXPECT_EQ(log.Count("Fill Image is not assigned."), 1u);
  EXPECT_TRUE(log.Contains("Fill Image is not assigned.", LogLevel::Error));
  // With no image to fill, the trigger must return without starting a tween.
  timer->TriggerDecreaseTimer(2, 3);
  Run(0.5f);
  EXPECT_FALSE(timer->decreaseTween.IsActive());
}

TEST_F(SprintBoosterTest, PressWhileFrozenLocksTheButtonButDoesNotSprint) {
  onBoarding->Value = 1;
  PlayerController* p = Player();
  SpeedBooster* booster = Button(p);
  // Frozen before the press: the timer still drains and the button locks, but the speed stays at
  // its default.
  p->FreezeCharacter();
  booster->Sprint();
  EXPECT_FALSE(booster->booster->interactable);
  EXPECT_FALSE(p->isSprinting());
  EXPECT_FLOAT_EQ(p->thirdPersonController->MoveSpeed, p->defaultSpeed);
  EXPECT_TRUE(booster->timer->decreaseTween.IsActive());
}

TEST_F(SprintBoosterTest, CoolDownOverlayFillsOverTheTunedSecondsThenHandsTheButtonBack) {
  GameObject* buttonGo = ui::CreateUiObject(rt, "Button");
  auto* button = buttonGo->AddComponent<ui::Button>();
  button->interactable = false;
  GameObject* overlay = ui::CreateUiObject(rt, "CoolDown", &buttonGo->transform());
  auto* image = overlay->AddComponent<ui::Image>();
  image->fillAmount = 1;
  CoolDownTimer* cd = nullptr;
  {
    ConstructionScope scope(rt);
    cd = overlay->AddComponent<CoolDownTimer>();
    cd->image = image;
    cd->booster = button;
  }
  rt.RunFrames(1);
  EXPECT_FLOAT_EQ(cd->duration, 5.f);
  Run(2.5f);
  EXPECT_NEAR(image->fillAmount, 0.5f, 0.02f);
  EXPECT_FALSE(button->interactable);
  // 5.1 s in all, just past the 5 s duration, so the overlay has hidden itself and released the
  // button.
  Run(2.6f);
  EXPECT_TRUE(button->interactable);
  EXPECT_FALSE(overlay->activeSelf());
}

}  // namespace playertest
