/*
 * Checks two things on top of the bots' own behaviour: which character model a body wears, and how
 * tuning values travel between preferences, settings, the panel's text and the live scene. The
 * model tests feed a list of drawn indices and read back what each body picked, including the
 * fallbacks for an empty list and for early levels. The tuning tests load settings, press the
 * panel's steps, then look at the scene object and the stored preference together, since a step
 * has to reach both.
 */
#include <gtest/gtest.h>

#include <set>

#include "bots/FieldOfView.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "match/TuningPanel.h"
#include "preferences/PreferenceHandler.h"
#include "progression/CharactersData.h"
#include "progression/ModelSetter.h"
#include "progression/PlayerCardsSO.h"
#include "tests/bots/BotFixture.h"

using namespace bottest;

TEST_F(BotTest, BotsWearTheLobbyDrawsInCreationOrderAndWrapAround) {
  auto cards = rt.assets().Get<PlayerCardsSO>("PlayerCards");
  cards->ResetIndexList();
  for (int i : {4, 7, 2}) cards->AddModelIndex(i);
  std::vector<int> worn;
  // Each bot gets a frame before the next is created, so draws are taken in creation order. With
  // three draws for four bots, the last one starts the list over and wears 4 again.
  for (int i = 0; i < 4; ++i) {
    auto* b = Bot({float(i) * 3, 0, 0});
    rt.RunFrames(1);
    auto* looks = b->GetComponent<ModelSetter>();
    worn.push_back(looks->GetCharacterIndex());
    ASSERT_TRUE(looks->modelInstance) << "no model placed";
    EXPECT_FALSE(b->GetComponent<engine::MeshRenderer>()->enabled());  // the bare capsule hides
  }
  EXPECT_EQ(worn, (std::vector<int>{4, 7, 2, 4}));
  cards->ResetIndexList();
}

TEST(PlayerCardsTest, WithNoLobbyDrawTheBotsWearOtherCharactersThanThePlayers) {
  for (int player : {0, 3, 7}) {
    PlayerCardsSO cards;
    std::vector<int> draws;
    // Eight characters less the player's leave seven, so 14 draws make two rounds. Only the first
    // round is checked for repeats.
    for (int i = 0; i < 14; ++i) draws.push_back(cards.GetModelIndex(8, player));
    for (int d : draws) {
      EXPECT_NE(d, player);
      EXPECT_GE(d, 0);
      EXPECT_LT(d, 8);
    }
    // The first seven are the seven other characters, each once.
    EXPECT_EQ(std::set<int>(draws.begin(), draws.begin() + 7).size(), 7u);
  }
  PlayerCardsSO lonely;
  // Leaving out the player's character would leave nothing to pick here, so index 0 comes back, as
  // it does for a count of 0.
  EXPECT_EQ(lonely.GetModelIndex(1, 0), 0);  // the player's is the only one there is
  EXPECT_EQ(lonely.GetModelIndex(0, -1), 0);
}

TEST(PlayerCardsTest, OnboardingSkipsADrawOfCharacterOne) {
  engine::Runtime rt;
  auto cards = std::make_shared<PlayerCardsSO>();
  for (int i : {1, 5, 2}) cards->AddModelIndex(i);
  auto level = std::make_shared<BaseArchitecture::Variables::DBInt>();
  engine::ConstructionScope scope(rt);
  auto* s = rt.CreateObject("Body")->AddComponent<ModelSetter>();
  s->playerCardsSo = cards;
  s->onBoardingLevel = level;
  level->Value = 2;
  EXPECT_EQ(s->ChooseIndex(), 5);  // 1 skipped
  EXPECT_EQ(s->ChooseIndex(), 2);
  level->Value = 1;
  s->onboardingStep = [] { return 3; };
  EXPECT_EQ(s->ChooseIndex(), 3);
  level->Value = 4;
  // The pick made through onboardingStep used up no draw: after 1 (skipped), 5 and 2 the list
  // wraps, and the next draw is still the 1.
  EXPECT_EQ(s->ChooseIndex(), 1);  // past the onboarding every draw counts
}

// --- tuning ---------------------------------------------------------------------------------------

TEST_F(BotTest, AFreshInstallTunesToTheDefaultsAndStepsAreSaved) {
  auto settings = std::make_shared<GameSettingsSO>();
  settings->Load();
  EXPECT_FLOAT_EQ(settings->cameraAdjustmentY, 1.4f);
  EXPECT_FLOAT_EQ(settings->cameraAdjustmentZ, -3.6f);
  EXPECT_FLOAT_EQ(settings->cameraFOV, 60);
  EXPECT_FLOAT_EQ(settings->projectilePos, 14);
  EXPECT_FLOAT_EQ(settings->projectileAngle, 14);
  EXPECT_FLOAT_EQ(settings->scaryChildScale, 8);
  EXPECT_FLOAT_EQ(settings->playerSpeed, 5);
  EXPECT_FLOAT_EQ(settings->botSpeed, 4);
  EXPECT_EQ(settings->enemySpeed, 14);
  EXPECT_TRUE(settings->lineGuardToggle);
  EXPECT_FALSE(settings->obstacles);

  MechanicsAdjuster* panel;
  engine::Camera* cam;
  EnemyHandler* statue;
  {
    // The scope closes before the frames run, so the panel starts with its settings, camera and
    // statue already assigned.
    engine::ConstructionScope scope(rt);
    cam = rt.CreateObject("Cam")->AddComponent<engine::Camera>();
    statue = rt.CreateObject("Statue")->AddComponent<EnemyHandler>();
    panel = rt.CreateObject("Panel")->AddComponent<MechanicsAdjuster>();
    panel->gameSettingsSo = settings;
    panel->virtualCamera = cam;
    panel->EnemyHandler.push_back(statue);
    panel->lineGard.push_back(&statue->gameObject());
  }
  rt.RunFrames(2);
  // Starting, the panel only shows what the scene has; it applies nothing.
  EXPECT_FALSE(gm->fireDisableAfterHit);
  EXPECT_EQ(panel->fieldOfViewGUI, "60.0");
  // Each press moves the view by one degree: 60, 61, 62.
  panel->AdjustFOV(true);
  panel->AdjustFOV(true);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 62);
  EXPECT_EQ(panel->fieldOfViewGUI, "62.0");
  EXPECT_FLOAT_EQ(PreferenceHandler::CameraFOV.Get(), 62);
  panel->SetEnemySpeed(false);
  EXPECT_EQ(statue->enemySpeed, 13);
  EXPECT_EQ(PreferenceHandler::EnemySpeed.Get(), 13);
  // The toggle starts out true, so the first press switches the listed statue off and stores
  // false.
  panel->ScaryChildToggle();
  EXPECT_FALSE(statue->gameObject().activeSelf());
  EXPECT_FALSE(PreferenceHandler::LineGuardToggle.Get());
  // The "player armed" switch on: fire stays allowed after a hit.
  panel->playerArmed = true;
  // The two preferences run in opposite senses: armed is stored as "True", while the after-hit one
  // becomes false.
  panel->DisableEnableFire();
  EXPECT_EQ(PrefKeys::PlayerArmed.Get(), "True");
  EXPECT_FALSE(PreferenceHandler::PlayerArmedAfterHit.Get());
  EXPECT_FALSE(gm->fireDisableAfterHit);
  // A reload reads what was saved.
  GameSettingsSO again;
  again.Load();
  EXPECT_FLOAT_EQ(again.cameraFOV, 62);
  EXPECT_EQ(again.enemySpeed, 13);
}

TEST_F(BotTest, TheBotSpeedButtonStepsEveryBot) {
  auto settings = std::make_shared<GameSettingsSO>();
  settings->Load();
  auto* roster = rt.CreateObject("Roster")->AddComponent<BotHandler>();
  roster->spawnedBots.push_back(Bot({0, 0, 0}));
  roster->spawnedBots.push_back(Bot({3, 0, 0}));
  MechanicsAdjuster* panel;
  {
    engine::ConstructionScope scope(rt);
    panel = rt.CreateObject("Panel")->AddComponent<MechanicsAdjuster>();
    panel->gameSettingsSo = settings;
    panel->botHandler = roster;
  }
  Run(0.2f);
  EXPECT_EQ(panel->botSpeedText, "4");
  // One press adds half a unit, 4 to 4.5.
  panel->SetBotSpeed(true);
  EXPECT_FLOAT_EQ(roster->GetBotSpeed(), 4.5f);
  EXPECT_FLOAT_EQ(PreferenceHandler::BotSpeed.Get(), 4.5f);
  // Looks at the second bot, because a step that reached only the first would otherwise pass. The
  // cast relies on both entries having come from Bot().
  EXPECT_FLOAT_EQ(static_cast<NpcController*>(roster->spawnedBots[1].get())->npcMovement->agent->speed, 4.5f);
}

TEST(TuningInputTest, EmptyFieldsCountAsZeroAndAllEmptyIsRecorded) {
  // Declared before the runtime so that it is destroyed after it, and outlasts the scene's
  // teardown.
  engine::ScopedPrefStore prefs;
  engine::Runtime rt;
  engine::ConstructionScope scope(rt);
  auto* in = rt.CreateObject("Input")->AddComponent<InputManager>();
  auto* roster = rt.CreateObject("Roster");
  roster->SetActive(false);
  in->BotHandler = roster;
  // With nothing typed the roster is still switched on; only the flag records that no count was
  // entered.
  in->GetInputFieldText();
  EXPECT_EQ(PrefKeys::IsUserEnter.Get(), "False");
  EXPECT_TRUE(roster->activeSelf());
  // Leading digits count and the rest is dropped, so "3x" gives 3. One filled field is enough to
  // turn the flag to "True".
  in->DumbAICountInput = "3x";
  in->GetInputFieldText();
  EXPECT_EQ(PrefKeys::IsUserEnter.Get(), "True");
  EXPECT_EQ(PrefKeys::DumbAICount.Get(), 3);
  EXPECT_EQ(PrefKeys::AvgAICount.Get(), 0);
  EXPECT_EQ(PrefKeys::IntelliAICount.Get(), 0);
  EXPECT_EQ(in->AvgAICountInput, "0");
}
