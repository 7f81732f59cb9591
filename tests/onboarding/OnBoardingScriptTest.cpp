#include <functional>

#include "bombs/BombCollection.h"
#include "combatants/HealthManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Ui.h"
#include "onboarding/BombTutorialHandler.h"
#include "onboarding/OnBoardingFixture.h"
#include "onboarding/OnboardingEndUiHandler.h"
#include "preferences/PreferenceHandler.h"

namespace {

bool Shown(const engine::Ref<engine::GameObject>& g) { return g && g->activeSelf(); }

}  // namespace

// Level 1 up to its second lesson: moving, picking the bomb up, and bot 0 falling to one bomb,
// which carries the script from 3 to 5 within that one call and reports only the first attack.
TEST_F(OnBoardingTest, BotZeroFallingMovesTheFirstLevelFromThreeToFiveInOneCall) {
  OnBoardingManager* m = Load(1);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->aiBotsToMove.size(), 3u);
  auto* ui = m->onBoardingUiManager.get();
  EXPECT_EQ(m->steps, 1);
  EXPECT_TRUE(Shown(ui->joyStickTutorial));
  EXPECT_TRUE(Shown(ui->bombDetectArrow));
  EXPECT_FALSE(Shown(ui->trackPad));
  for (auto& b : m->aiBotsToMove) EXPECT_FALSE(b->gameObject().activeSelf()) << "level 1 spawns its bots inactive";

  m->LevelOneStepTwo();
  EXPECT_EQ(m->steps, 2);
  EXPECT_FALSE(Shown(ui->joyStickTutorial));
  m->LevelOneStepThree();
  EXPECT_EQ(m->steps, 3);
  EXPECT_TRUE(ui->FireTutorialShown());
  EXPECT_TRUE(m->aiBotsToMove[0]->gameObject().activeSelf());
  EXPECT_FALSE(Shown(ui->bombDetectArrow));
  EXPECT_EQ(Tutorial(), (std::vector<std::string>{"Tutorial:PlayerMovement", "Tutorial:BombCollection"}));

  analytics->Clear();
  HitWithPlayersBomb(*m->aiBotsToMove[0]);
  EXPECT_EQ(m->steps, 5);
  EXPECT_EQ(Tutorial(), std::vector<std::string>{"Tutorial:AttackOnEnemy"});
  EXPECT_TRUE(m->aiBotsToMove[0]->isKilled);
  EXPECT_TRUE(m->aiBotsToMove[1]->gameObject().activeSelf());
  EXPECT_TRUE(m->aiBotsToMove[2]->gameObject().activeSelf());
  EXPECT_FALSE(ui->FireTutorialShown());
  ASSERT_TRUE(m->bombTutorialHandler);
  EXPECT_EQ(&m->bombTutorialHandler->gameObject(), &m->fireBomb[1]->gameObject());
  EXPECT_TRUE(m->fireBomb[1]->gameObject().activeSelf());
  EXPECT_FALSE(m->levelEnded());
  EXPECT_EQ(level->Value, 1);

  // A second of rest later the look pad and its hint come, the stick free on both axes.
  rt.RunUntil([&] { return Shown(ui->trackPad); }, 1.5f);
  EXPECT_TRUE(Shown(ui->trackPad));
  EXPECT_TRUE(ui->TouchPadTutorialActive());
  // The bot drops out two seconds after it fell.
  rt.RunUntil([&] { return !m->aiBotsToMove[0]->gameObject().activeSelf(); }, 2.5f);
  EXPECT_FALSE(m->aiBotsToMove[0]->gameObject().activeSelf());
}

// Every step operation checks its level and step: called out of turn it changes nothing and
// reports nothing.
TEST_F(OnBoardingTest, StepOperationsCalledOutOfTurnDoNothing) {
  struct Case {
    const char* name;
    int level;
    int steps;
    std::function<void(OnBoardingManager&)> call;
  } cases[] = {
      {"a second pickup while bot 0 stands", 1, 3, [](OnBoardingManager& m) { m.LevelOneStepThree(); }},
      {"moving again", 1, 2, [](OnBoardingManager& m) { m.LevelOneStepTwo(); }},
      {"attack before the bomb", 1, 2, [](OnBoardingManager& m) { m.LevelOneStepFour(); }},
      {"second lesson early", 1, 3, [](OnBoardingManager& m) { m.LevelOneStepFive(); }},
      {"walking bot early", 1, 4, [](OnBoardingManager& m) { m.MoveOnePlayer(); }},
      {"booster in level 1", 1, 1, [](OnBoardingManager& m) { m.LevelTwoStepThree(); }},
      {"kit in level 1", 1, 3, [](OnBoardingManager& m) { m.LevelTwoStepFour(); }},
      {"look hint not shown", 1, 5, [](OnBoardingManager& m) { m.OnDisableTouchPadTutorial(); }},
      {"booster pressed twice", 2, 2, [](OnBoardingManager& m) { m.LevelTwoStepThree(); }},
      {"kit before the move", 2, 2, [](OnBoardingManager& m) { m.LevelTwoStepFour(); }},
      {"level-1 pickup in level 2", 2, 2, [](OnBoardingManager& m) { m.LevelOneStepThree(); }},
      {"level-1 kill steps in level 2", 2, 3,
       [](OnBoardingManager& m) {
         m.LevelOneStepFour();
         m.MoveOnePlayer();
         m.LevelOneStepFive();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnBoardingManager* m = Load(c.level);
    ASSERT_NE(m, nullptr);
    m->steps = c.steps;
    auto* ui = m->onBoardingUiManager.get();
    const bool trackPad = Shown(ui->trackPad), fireHint = ui->FireTutorialShown();
    analytics->Clear();
    c.call(*m);
    rt.RunFrames(3);
    EXPECT_EQ(m->steps, c.steps);
    EXPECT_EQ(Tutorial(), std::vector<std::string>{});
    EXPECT_EQ(Shown(ui->trackPad), trackPad);
    EXPECT_EQ(ui->FireTutorialShown(), fireHint);
    EXPECT_EQ(level->Value, c.level);
  }
}

// A bot falling while another one is still about never ends the level: no end event, no level
// change, no popup, however long one waits.
TEST_F(OnBoardingTest, AKillWhileAnotherBotIsAboutNeverEndsTheLevel) {
  for (int lvl : {1, 2}) {
    SCOPED_TRACE(lvl);
    OnBoardingManager* m = Load(lvl);
    ASSERT_NE(m, nullptr);
    if (lvl == 1) {
      m->LevelOneStepTwo();
      m->LevelOneStepThree();
      HitWithPlayersBomb(*m->aiBotsToMove[0]);
      ASSERT_EQ(m->steps, 5);
    }
    analytics->Clear();
    HitWithPlayersBomb(*m->aiBotsToMove[1]);
    if (lvl == 1) {
      EXPECT_EQ(m->steps, 6);
      EXPECT_EQ(Tutorial(), std::vector<std::string>{"Tutorial:AttackOnEnemy2"});
    }
    rt.RunFrames(60 * 4);
    EXPECT_FALSE(m->levelEnded());
    EXPECT_EQ(m->endPopup(), nullptr);
    EXPECT_EQ(level->Value, lvl);
    for (auto& id : Tutorial()) EXPECT_TRUE(id != "Tutorial:AttackOnEnemy3" && id != "Tutorial:Finish") << id;
  }
}

// The last kill of each level: its end event at once, the onboarding level one up, and the end
// popup two seconds later, not before.
TEST_F(OnBoardingTest, EachLevelEndsOnItsLastKillAndOpensThePopupTwoSecondsLater) {
  struct Case {
    int level;
    const char* event;
  } cases[] = {{1, "Tutorial:AttackOnEnemy3"}, {2, "Tutorial:Finish"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    OnBoardingManager* m = Load(c.level);
    ASSERT_NE(m, nullptr);
    if (c.level == 1) {
      m->LevelOneStepTwo();
      m->LevelOneStepThree();
      HitWithPlayersBomb(*m->aiBotsToMove[0]);
      HitWithPlayersBomb(*m->aiBotsToMove[1]);
      // The last bot walks up to the player, who stands still meanwhile.
      ASSERT_TRUE(rt.RunUntil([&] { return m->botToMove && !m->botToMove->isMoving && m->steps == 6 &&
                                           m->fireBomb[3]->gameObject().activeSelf(); },
                              20.f));
      EXPECT_EQ(m->botToMove.get(), m->aiBotsToMove[2].get());
      EXPECT_TRUE(m->fireBomb[4]->gameObject().activeSelf());
    } else {
      HitWithPlayersBomb(*m->aiBotsToMove[0]);
      HitWithPlayersBomb(*m->aiBotsToMove[1]);
    }
    analytics->Clear();
    HitWithPlayersBomb(*m->aiBotsToMove[2]);
    EXPECT_EQ(Tutorial(), std::vector<std::string>{c.event});
    EXPECT_EQ(level->Value, c.level + 1);
    const double killedAt = rt.time().time;
    rt.RunUntil([&] { return m->endPopup() != nullptr; }, 5.f);
    ASSERT_NE(m->endPopup(), nullptr);
    EXPECT_NEAR(rt.time().time - killedAt, 2.0, 0.05);
    EXPECT_NE(m->endPopup()->GetComponent<OnboardingEndUiHandler>(), nullptr);
  }
}

// After level 1 the popup praises and holds its continue button for 3 s; after level 2 it sets
// the rank, finishes the onboarding and never lets the result scene in before 2 s nor before
// its bar is full.
TEST_F(OnBoardingTest, TheEndPopupContinuesToLevelTwoOrHandsOverToTheResult) {
  OnBoardingManager* m = Load(1);
  for (int i = 0; i < 3; ++i) m->aiBotsToMove[size_t(i)]->gameObject().SetActive(i == 0);
  m->steps = 6;
  HitWithPlayersBomb(*m->aiBotsToMove[0]);
  ASSERT_TRUE(rt.RunUntil([&] { return m->endPopup() != nullptr; }, 3.f));
  auto* popup = m->endPopup()->GetComponent<OnboardingEndUiHandler>();
  rt.RunFrames(1);
  EXPECT_EQ(popup->goodJobText->text, OnboardingEndUiHandler::kGoodJob);
  EXPECT_FALSE(popup->continueButton->IsInteractable());
  popup->Next();  // pressed too early: nothing
  rt.RunFrames(60 * 2);
  EXPECT_EQ(rt.scenes().activeSceneName(), "BlastaraOnBoarding");
  EXPECT_FALSE(popup->continueButton->IsInteractable());
  rt.RunFrames(65);
  EXPECT_TRUE(popup->continueButton->IsInteractable());
  popup->Next();
  rt.RunFrames(2);
  m = OnBoardingManager::Instance.get();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Level(), 2);
  EXPECT_EQ(m->steps, 1);

  // Level 2's end.
  auto rank = rt.assets().Get<BaseArchitecture::Variables::Int>("Variables/playerRank");
  rank->SetValue(5);
  for (auto& b : m->aiBotsToMove) HitWithPlayersBomb(*b);
  ASSERT_TRUE(rt.RunUntil([&] { return m->endPopup() != nullptr; }, 3.f));
  popup = m->endPopup()->GetComponent<OnboardingEndUiHandler>();
  rt.RunFrames(1);
  EXPECT_EQ(rank->Value, 1);
  EXPECT_EQ(level->Value, 4);
  EXPECT_EQ(PreferenceHandler::DirectlyInGameplay.Get(), 1);
  const double shownAt = rt.time().time;
  bool barFullBefore = false;
  rt.RunUntil([&] {
    if (rt.scenes().activeSceneName() == "WinFailScene") return true;
    barFullBefore = popup->loadingBarImage && popup->loadingBarImage->fillAmount >= 1.f;
    return false;
  }, 6.f);
  EXPECT_EQ(rt.scenes().activeSceneName(), "WinFailScene");
  EXPECT_GE(rt.time().time - shownAt, 2.0);
  EXPECT_TRUE(barFullBefore);
}

// The fire hint shown twice stays shown with its button live: it does not toggle.
TEST_F(OnBoardingTest, TheFireHintShownTwiceStaysShown) {
  OnBoardingManager* m = Load(1);
  auto* ui = m->onBoardingUiManager.get();
  ui->FireTutorial();
  ui->FireTutorial();
  EXPECT_TRUE(ui->FireTutorialShown());
  EXPECT_TRUE(ui->fireBtn->interactable);
  ui->DisableFireTutorial();
  EXPECT_FALSE(ui->FireTutorialShown());
  EXPECT_FALSE(ui->fireBtn->interactable);
}

// While the throwing lesson lasts every throw puts the bomb back on its pickup; once the last
// bot walks up the pickup refills normally and the helper is gone.
TEST_F(OnBoardingTest, ThrowsPutTheBombBackUntilTheLastBotWalksUp) {
  OnBoardingManager* m = Load(1);
  m->LevelOneStepTwo();
  m->LevelOneStepThree();
  HitWithPlayersBomb(*m->aiBotsToMove[0]);
  BombCollection* pickup = m->fireBomb[1].get();
  pickup->ToggleBombMesh(false);
  m->OnPlayerFire();
  EXPECT_TRUE(pickup->IsFull());
  // The look lesson runs the second lesson again: still one helper on the pickup.
  rt.RunUntil([&] { return m->onBoardingUiManager->TouchPadTutorialActive(); }, 2.f);
  m->OnDisableTouchPadTutorial();
  EXPECT_EQ(Tutorial().back(), "Tutorial:RotateTutorial");
  EXPECT_EQ(pickup->gameObject().GetComponents<BombTutorialHandler>().size(), 1u);
  EXPECT_FALSE(pickup->respawn);
  HitWithPlayersBomb(*m->aiBotsToMove[1]);
  rt.RunFrames(60);
  EXPECT_TRUE(pickup->respawn);
  EXPECT_FALSE(m->bombTutorialHandler);
  EXPECT_EQ(pickup->gameObject().GetComponents<BombTutorialHandler>().size(), 0u);
  pickup->ToggleBombMesh(false);
  m->OnPlayerFire();
  EXPECT_FALSE(pickup->IsFull());
}

// The first throw may miss bot 0, and the script shows no other bomb until it falls: once the
// miss has landed the bomb comes back with its arrow, the lesson unchanged.
TEST_F(OnBoardingTest, AMissedFirstThrowBringsTheBombBack) {
  OnBoardingManager* m = Load(1);
  rt.RunFrames(30);  // past the weapon's cool-down from the start
  m->LevelOneStepTwo();
  m->mainPlayer->OnWeaponEquiped(BombTypes::Regular);
  ASSERT_EQ(m->steps, 3);
  EXPECT_FALSE(m->fireBomb[0]->gameObject().activeSelf());
  m->OnPlayerFire();
  ASSERT_FALSE(m->mainPlayer->IsWeaponEquiped());
  rt.RunFrames(1);
  EXPECT_FALSE(m->onBoardingUiManager->FireTutorialShown()) << "no prompt over an empty hand";
  rt.RunFrames(60);
  EXPECT_FALSE(m->fireBomb[0]->gameObject().activeSelf()) << "not while the bomb is still in the air";
  rt.RunFrames(60 * 2);
  EXPECT_TRUE(m->fireBomb[0]->gameObject().activeSelf());
  EXPECT_TRUE(m->fireBomb[0]->IsFull());
  EXPECT_TRUE(m->onBoardingUiManager->bombDetectArrow->activeSelf());
  EXPECT_EQ(m->steps, 3);
  EXPECT_FALSE(m->aiBotsToMove[0]->isKilled);
}

// The game closed on level 2's end popup: the next visit to the tutorial finishes the hand-over
// instead of leaving the player in an empty arena.
TEST_F(OnBoardingTest, AProfileLeftOnTheLastEndPopupFinishesTheHandOver) {
  OnBoardingManager* m = Load(3);
  ASSERT_NE(m, nullptr);
  EXPECT_NE(m->endPopup(), nullptr);
  EXPECT_TRUE(m->aiBotsToMove.empty());
  rt.RunUntil([&] { return rt.scenes().activeSceneName() == "WinFailScene"; }, 6.f);
  EXPECT_EQ(rt.scenes().activeSceneName(), "WinFailScene");
  EXPECT_EQ(level->Value, 4);
  EXPECT_EQ(PreferenceHandler::DirectlyInGameplay.Get(), 1);
}
