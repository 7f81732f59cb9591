/*
 * Checks the pre-match lobby, from its rules to the match it starts. The MatchMakingRules tests
 * call static helpers and the character draw directly, with no scene. The MatchMakingTest ones
 * open the popup over the real menu, step the runtime in 1/60 s frames and read the cards back.
 * Bots are dealt on opening and their cards turn over as their delays run out, until a five-second
 * countdown loads the scene named "Blastara". What was drawn passes to the match through the
 * shared BotAbilitiesSO and PlayerCardsSO assets, so opening order and frame counts matter
 * throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "abilities/BotAbilitiesSO.h"
#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "architecture/variables/Int.h"
#include "bots/BotHandler.h"
#include "bots/NpcController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/ui/Ui.h"
#include "frontend/MainMenuHandler.h"
#include "frontend/PopupsManager.h"
#include "match/LevelData.h"
#include "progression/CharactersData.h"
#include "progression/MatchMakingHandler.h"
#include "progression/ModelSetter.h"
#include "progression/PlayerCardData.h"
#include "progression/PlayerCardsSO.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/MatchMakingPopup.h"
#include "scenes/templates/Popups.h"
#include "services/ServicesFixture.h"
#include "support/QuietMatch.h"

using namespace engine;
using BaseArchitecture::Events::EventHandler;
using BaseArchitecture::Events::GameEvent;
using BaseArchitecture::Events::GameEventWithBool;
using BaseArchitecture::Variables::DBInt;
using BaseArchitecture::Variables::Int;

namespace {

constexpr float kDt = 1.f / 60.f;

// GridLayoutFor returns an empty result for a count without its own row, such as 3, 5 or 12. The
// zeros in those rows are fillers, and the loop moves on before it would compare them.
TEST(MatchMakingRules, GridLayoutFollowsTheCardCount) {
  struct Case {
    int cards;
    bool authored;  // other counts keep the authored grid
    int constraint;
    float spacing, left, top;
  } cases[] = {{2, false, 1, 250, 540, 210}, {4, false, 1, 150, 165, 210}, {6, false, 2, 260, 280, 72},
               {8, false, 2, 140, 180, 72},  {10, false, 2, 55, 140, 72},  {3, true, 0, 0, 0, 0},
               {5, true, 0, 0, 0, 0},        {12, true, 0, 0, 0, 0}};
  for (auto& c : cases) {
    auto layout = MatchMakingHandler::GridLayoutFor(c.cards);
    ASSERT_EQ(!layout, c.authored) << c.cards;
    if (!layout) continue;
    EXPECT_EQ(layout->constraintCount, c.constraint) << c.cards;
    EXPECT_EQ(layout->spacingX, c.spacing) << c.cards;
    EXPECT_EQ(layout->paddingLeft, c.left) << c.cards;
    EXPECT_EQ(layout->paddingTop, c.top) << c.cards;
  }
}

// DrawNames shuffles the caller's vector in place and hands out its front, so the four names equal
// pool[0] to pool[3] afterwards. With two names for five players the third is the first again with
// " 2" added, which keeps all five distinct. An empty pool falls back to numbered players.
TEST(MatchMakingRules, NamesComeFromTheShuffledPoolAndAreLentAgainWhenItRunsShort) {
  Random::Global().Seed(3);
  std::vector<std::string> pool{"A", "B", "C", "D", "E", "F"};
  auto names = MatchMakingHandler::DrawNames(pool, 4);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(std::set<std::string>(pool.begin(), pool.end()).size(), 6u);  // shuffled, nothing lost
  for (int i = 0; i < 4; ++i) EXPECT_EQ(names[size_t(i)], pool[size_t(i)]);
  std::vector<std::string> small{"X", "Y"};
  auto lent = MatchMakingHandler::DrawNames(small, 5);
  EXPECT_EQ(std::set<std::string>(lent.begin(), lent.end()).size(), 5u);
  EXPECT_EQ(lent[2], lent[0] + " 2");
  std::vector<std::string> none;
  EXPECT_EQ(MatchMakingHandler::DrawNames(none, 2), (std::vector<std::string>{"Player 1", "Player 2"}));
}

// With 4 characters and the player on 2, leaving out the player and the last two draws leaves
// exactly one choice. With 3 that would leave none, so only the player is avoided. With 1 the
// player's own character has to be used.
TEST(MatchMakingRules, BotCharactersAvoidThePlayerAndTheLastTwoAndRelaxOnSmallCatalogues) {
  Random::Global().Seed(11);
  struct Case {
    int count, player;
    bool avoidPlayer, avoidLastTwo;
  } cases[] = {{12, 0, true, true}, {4, 2, true, true}, {3, 1, true, false}, {2, 0, true, false}, {1, 0, false, false}};
  for (auto& c : cases) {
    // The draw object remembers its recent results, so one object serves all 60 calls of a case
    // and each case starts with a new one.
    MatchMakingHandler::CharacterDraw draw;
    std::vector<int> drawn;
    for (int i = 0; i < 60; ++i) drawn.push_back(draw.Next(c.count, c.player));
    for (size_t i = 0; i < drawn.size(); ++i) {
      ASSERT_GE(drawn[i], 0);
      ASSERT_LT(drawn[i], c.count);
      if (c.avoidPlayer) {
        EXPECT_NE(drawn[i], c.player) << c.count;
      }
      if (c.avoidLastTwo && i >= 1) {
        EXPECT_NE(drawn[i], drawn[i - 1]) << c.count;
      }
      if (c.avoidLastTwo && i >= 2) {
        EXPECT_NE(drawn[i], drawn[i - 2]) << c.count;
      }
    }
  }
}

// The rows fit 1 + brain * playerLevels / brains in whole numbers: brain 5 of 12 on 6 levels gives
// 1 + 30 / 12 = 3. Brains below or above the range end at level 1 or the top level. With no brain
// count, brain 4 reads 5.
TEST(MatchMakingRules, BotCardLevelsSitOnThePlayersScaleAndRiseWithTheBrain) {
  struct Case {
    int brain, brains, playerLevels, level;
  } cases[] = {{0, 12, 6, 1}, {1, 12, 6, 1}, {2, 12, 6, 2}, {5, 12, 6, 3}, {10, 12, 6, 6}, {11, 12, 6, 6},
               {0, 3, 6, 1},  {2, 3, 6, 5},  {-4, 12, 6, 1}, {40, 12, 6, 6}, {0, 0, 0, 1},  {4, 0, 6, 5}};
  for (auto& c : cases)
    EXPECT_EQ(MatchMakingHandler::BotCardLevel(c.brain, c.brains, c.playerLevels), c.level)
        << c.brain << " of " << c.brains << " on 1.." << c.playerLevels;
  // Neighbouring brains may share a level, as 0 and 1 do, so the check is for never falling and
  // not for strictly rising.
  for (int b = 1; b < 12; ++b)
    EXPECT_GE(MatchMakingHandler::BotCardLevel(b, 12, 6), MatchMakingHandler::BotCardLevel(b - 1, 12, 6));
}

TEST(MatchMakingRules, SoftnessRoundsHalvesToEvenAndClamps) {
  EXPECT_EQ(PlayerCardData::SoftnessAt({0, 0}, {5, 3}, 0.5f), Vec2(2, 2));  // 2.5 -> 2, 1.5 -> 2
  // The third argument is the share of the way from the first softness to the second: a quarter of
  // the way from 40 to 0 is 30. Shares above 1 stop at the second value and those below 0 at the
  // first.
  EXPECT_EQ(PlayerCardData::SoftnessAt({40, 40}, {0, 0}, 0.25f), Vec2(30, 30));
  EXPECT_EQ(PlayerCardData::SoftnessAt({40, 20}, {0, 0}, 2.f), Vec2(0, 0));
  EXPECT_EQ(PlayerCardData::SoftnessAt({40, 20}, {0, 0}, -1.f), Vec2(40, 20));
}

// The lobby over the real menu; the match scene is a counter unless a test loads the real one.
class MatchMakingTest : public testutil::ServicesTest {
 protected:
  int matches = 0;
  int toggledOff = 0, toggledOn = 0, tutorials = 0;
  std::shared_ptr<GameEventWithBool> toggle;
  std::shared_ptr<GameEvent> tutorial;
  // One handler feeds two counters, so a test can tell the menu character being hidden from it
  // being shown again.
  EventHandler<void(bool)> onToggle{[this](bool on) { ++(on ? toggledOn : toggledOff); }};
  EventHandler<void()> onTutorial{[this] { ++tutorials; }};

  // The base class goes first because everything after it works on its runtime. The scenes and
  // popups have to be registered before OpenLobby loads the menu and asks for one by name.
  void SetUp() override {
    ServicesTest::SetUp();
    scenes::EnsurePlatformSystems(rt);
    scenes::RegisterFrontEndScenes(rt);
    scenes::RegisterMatchMakingPopup();
    // The game's own popups, loading screen included, whichever tests ran before in this process.
    scenes::RegisterPopupTemplates();
    toggle = rt.assets().Get<GameEventWithBool>("Events/menuCharacterToggle");
    tutorial = rt.assets().Get<GameEvent>("Events/onMenuTutorial");
    toggle->Handler.Subscribe(onToggle);
    tutorial->Handler.Subscribe(onTutorial);
  }
  // Both handlers capture this fixture, so they leave the events before the base class tears down.
  void TearDown() override {
    toggle->Handler.Unsubscribe(onToggle);
    tutorial->Handler.Unsubscribe(onTutorial);
    ServicesTest::TearDown();
  }
  // Registers a scene under the match's name that does nothing but count its loads. Call it before
  // the countdown can end; a test that leaves it out gets the real match.
  void StandInMatch() {
    rt.scenes().Register("Blastara", {[this](Runtime&) { ++matches; }, {}});
  }
  // The level is set before the menu loads, since the lobby takes its number of bots from it. The
  // two frames let the menu start and the last step lets the lobby open, so a caller's timing
  // begins about one frame into the countdown. The result is null when no lobby came up, which
  // callers check first.
  MatchMakingHandler* OpenLobby(int level) {
    rt.assets().Get<DBInt>("PersistedVariables/currentLevel")->SetValue(level);
    rt.scenes().LoadSceneNow("MainMenu");
    rt.RunFrames(2, kDt);
    PopupsManager::Instance->path = "Popups/";
    PopupsManager::Instance->ShowPopup(PopupName::MatchMaking);
    rt.Step(kDt);
    return rt.FindObjectOfType<MatchMakingHandler>();
  }
  // The match loads behind the loading screen, whose bar takes its own time.
  void RunUntilTheMatch(float seconds) {
    // Stops at the scene switch or when the time is used up, whichever is first. It asserts
    // nothing, so the caller checks which of the two happened.
    for (int f = 0; f < int(seconds / kDt) && rt.scenes().activeSceneName() != "Blastara"; ++f) rt.Step(kDt);
  }
  // Counts the player's own card too, which is what the "Connected Players" label does.
  int Revealed(MatchMakingHandler* lobby) {
    int n = 0;
    for (auto& c : lobby->playerCardsList) n += c->revealed();
    return n;
  }
};

TEST_F(MatchMakingTest, DealsOneCardPerCombatantAndConnectsEveryBotWithinTheCountdown) {
  StandInMatch();
  auto profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
  profile->UpdateName("Robin");
  rt.random().Seed(5);
  // Seven bots and the player make eight cards, so the grid is the 8 row of the layout table:
  // constraint 2 and spacing 140.
  MatchMakingHandler* lobby = OpenLobby(9);  // 7 bots, 3 of them with abilities
  ASSERT_NE(lobby, nullptr);
  ASSERT_EQ(lobby->totalCardsToShow, 8);
  ASSERT_EQ(lobby->playerCardsList.size(), 8u);
  EXPECT_EQ(lobby->playerListGridLayout->constraintCount, 2);
  EXPECT_EQ(lobby->playerListGridLayout->spacing.x, 140);
  EXPECT_EQ(toggledOff, 1);
  EXPECT_EQ(CountDesign("MatchMaking:Show"), 1u);

  PlayerCardData* player = lobby->playerCardsList[0].get();
  // The player's card is turned over from the start, which is why the label opens at 1/8 and not
  // 0/8.
  EXPECT_TRUE(player->revealed());
  EXPECT_EQ(player->characterName->text, "Robin");
  // The power-up index counts from zero and the card from one, so index 0 reads "1".
  EXPECT_EQ(player->rank->text, std::to_string(profile->GetCurrentCharacterPowerUpIndex() + 1));
  EXPECT_EQ(lobby->connectingPlayers->text, "Connected Players... 1/8");
  auto catalogue = rt.assets().Get<CharactersData>("Characters");
  EXPECT_EQ(player->characterImage->sprite, catalogue->GetCharacterSprite(profile->GetCurrentCharacterIndex()));
  EXPECT_EQ(player->cardImage->sprite, PlayerCardData::CardArt("PlayerCard"));

  auto level = rt.assets().Get<LevelData>("Levels")->GetLevel(9);
  auto abilities = rt.assets().Get<BotAbilitiesSO>(BotAbilitiesSO::kPath);
  ASSERT_EQ(abilities->GetBotsWithAbilityListCount(), 3);
  auto cards = rt.assets().Get<PlayerCardsSO>("PlayerCards");
  ASSERT_EQ(cards->characterModelIndexes.size(), 7u);
  std::set<std::string> names;
  // Card 0 is the player, so card i belongs to bot i - 1 in the level's brain list and in the
  // drawn characters.
  for (int i = 1; i < 8; ++i) {
    PlayerCardData* card = lobby->playerCardsList[size_t(i)].get();
    EXPECT_GE(card->delay(), 0.f);
    // A delay longer than the countdown would leave the bot unconnected when the match starts.
    EXPECT_LE(card->delay(), lobby->countDownTime);
    EXPECT_EQ(card->shownRank(), MatchMakingHandler::BotCardLevel(level->TypeOfAiToSpawn[size_t(i - 1)], 12, 6));
    EXPECT_EQ(card->hasAbility(), i <= 3) << i;
    names.insert(card->shownName());
    int c = cards->characterModelIndexes[size_t(i - 1)];
    EXPECT_NE(c, profile->GetCurrentCharacterIndex());
    // These two checks compare with the one and two bots before. The guards keep the index from
    // going below zero for the first bots.
    if (i >= 2) {
      EXPECT_NE(c, cards->characterModelIndexes[size_t(i - 2)]);
    }
    if (i >= 3) {
      EXPECT_NE(c, cards->characterModelIndexes[size_t(i - 3)]);
    }
  }
  EXPECT_EQ(names.size(), 7u);

  // Each bot connects once its delay has passed; the match loads when the countdown ends, not before.
  for (float at : {1.5f, 3.f, 4.8f}) {
    // The frames are worked out from the clock to a fixed moment, so rounding in one round doesn't
    // add up in the next.
    rt.RunFrames(int(std::lround((at - rt.time().time) / kDt)), kDt);
    ASSERT_EQ(matches, 0);
    lobby = rt.FindObjectOfType<MatchMakingHandler>();
    ASSERT_NE(lobby, nullptr);
    float elapsed = float(rt.time().time) - kDt;  // the lobby opened a frame in
    for (auto& card : lobby->playerCardsList)
      if (std::abs(card->delay() - elapsed) > 2 * kDt) {
        // Cards due within two frames of now are skipped, since they may fall on either side of
        // the moment. The rest must be turned over exactly when their delay is behind them.
        EXPECT_EQ(card->revealed(), card->delay() < elapsed) << at;
      }
    EXPECT_EQ(lobby->connectingPlayers->text, "Connected Players... " + std::to_string(Revealed(lobby)) + "/8");
  }
  for (size_t i = 1; i < 8; ++i) {
    PlayerCardData* card = lobby->playerCardsList[i].get();
    // At 4.8 s a bot with a delay close to five seconds may still be face down, and its face is
    // not compared.
    if (!card->revealed()) continue;
    EXPECT_EQ(card->cardImage->sprite, PlayerCardData::CardArt("BotCard"));
    EXPECT_EQ(card->characterImage->sprite, catalogue->GetCharacterSprite(cards->characterModelIndexes[i - 1]));
    EXPECT_EQ(card->ability->gameObject().activeSelf(), i <= 3) << i;
    // Ability icons are indexed from zero while ability values are one higher, hence the - 1 on
    // the value. The other - 1 turns the card number into the bot number.
    if (i <= 3) {  // the icon of the ability this bot will carry
      EXPECT_EQ(card->ability->sprite,
                ui::Sprites::Get(*cards->GetAbilitySprite(int(abilities->GetAbilityValue(int(i) - 1)) - 1)));
    }
  }
  RunUntilTheMatch(3.f);
  EXPECT_EQ(matches, 1);
  EXPECT_EQ(rt.scenes().activeSceneName(), "Blastara");
}

// The first levels' bots (the easiest brain, index 0) read "1" like a fresh player, never "0";
// the last level's harder bots read higher, within the player's own levels.
TEST_F(MatchMakingTest, BotCardsShowLevelsFromOneOnThePlayersScale) {
  StandInMatch();
  auto catalogue = rt.assets().Get<CharactersData>("Characters");
  auto profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
  // The upper bound is the number of powers of the player's current character, so bot ranks are
  // held to the same scale as the player's.
  const int top = catalogue->GetCharacterTotalPowers(profile->GetCurrentCharacterIndex());
  std::map<int, std::vector<int>> shown;
  for (int level : {1, 12}) {
    MatchMakingHandler* lobby = OpenLobby(level);
    ASSERT_NE(lobby, nullptr);
    // 4.9 s stops just short of the five-second countdown, so the lobby and its cards still exist
    // when they are read.
    rt.RunFrames(int(4.9f / kDt), kDt);
    for (size_t i = 1; i < lobby->playerCardsList.size(); ++i) {
      PlayerCardData* card = lobby->playerCardsList[i].get();
      int n = card->shownRank();
      if (card->revealed()) {
        EXPECT_EQ(card->rank->text, std::to_string(n));
      }
      EXPECT_GE(n, 1);
      EXPECT_LE(n, top);
      shown[level].push_back(n);
    }
    // Leaving by the back button ends this lobby before the next level opens another one.
    lobby->OnClickBackButton();
    rt.RunFrames(2, kDt);
  }
  EXPECT_EQ(shown[1], std::vector<int>(shown[1].size(), 1));
  EXPECT_GT(*std::max_element(shown[12].begin(), shown[12].end()), 1);
  // The easiest bot of level 12 must read at least as high as the hardest of level 1, so the two
  // ranges can meet but not cross.
  EXPECT_GE(*std::min_element(shown[12].begin(), shown[12].end()), *std::max_element(shown[1].begin(), shown[1].end()));
}

TEST_F(MatchMakingTest, CountdownCountsWholeSecondsDownToTheMatch) {
  // A match that takes a few frames to load, so the last text can be read before the switch.
  rt.scenes().Register("Blastara", {[this](Runtime&) { ++matches; }, {[] {}, [] {}, [] {}}});
  MatchMakingHandler* lobby = OpenLobby(1);
  ASSERT_NE(lobby, nullptr);
  EXPECT_EQ(lobby->playerListGridLayout->padding.left, 165);  // 3 bots: 4 cards in one row
  EXPECT_EQ(lobby->playerListGridLayout->spacing.x, 150);
  // The first text is stored before any step; otherwise "5s" could be missed and seen.back() would
  // have nothing to return.
  std::vector<std::string> seen{lobby->countdownText->text};
  for (int f = 0; f < int(8.f / kDt) && matches == 0; ++f) {
    rt.Step(kDt);
    // A text is added only when it differs from the last, so about sixty equal frames leave one
    // entry and a skipped or repeated second shows in the list. The lobby is looked up each frame
    // because it goes away with the scene switch.
    if (auto* l = rt.FindObjectOfType<MatchMakingHandler>(); l && l->countdownText->text != seen.back())
      seen.push_back(l->countdownText->text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"5s", "4s", "3s", "2s", "1s", "0s"}));
  EXPECT_EQ(matches, 1);
}

TEST_F(MatchMakingTest, ACardCountsItsDelayDownThenTurnsOver) {
  StandInMatch();
  MatchMakingHandler* lobby = OpenLobby(1);
  ASSERT_NE(lobby, nullptr);
  PlayerCardData* card = lobby->playerCardsList[1].get();
  // Replaces what was dealt to the first bot with known values: rank 4 and a delay of 2.5 s.
  card->SetPlayerCardData(nullptr, "Zed", nullptr, nullptr, 4, 2.5f);
  EXPECT_FALSE(card->revealed());
  // The timer shows whole seconds rounded down, so 2.5 reads "2".
  EXPECT_EQ(card->timerText->text, "2");
  EXPECT_TRUE(card->blackCardBg->activeSelf());
  EXPECT_FALSE(card->playerImagesParent->activeSelf());
  rt.RunFrames(63, kDt);  // 1.05 s
  EXPECT_EQ(card->timerText->text, "1");
  // 1.05 s of 2.5 s are gone, so the ring stands at 1 - 0.42 = 0.58, while the remaining 1.45 s
  // read "1".
  EXPECT_NEAR(card->timerFiller->fillAmount, 1.f - 1.05f / 2.5f, 0.02f);
  rt.RunFrames(60, kDt);
  EXPECT_EQ(card->timerText->text, "0");
  // After 123 frames, or 2.05 s, 0.45 s remain: the timer reads "0" but the card has not turned
  // yet.
  EXPECT_FALSE(card->revealed());
  // This brings the total to 163 frames, about 2.72 s, which is past the delay.
  rt.RunFrames(40, kDt);
  EXPECT_TRUE(card->revealed());
  EXPECT_EQ(card->characterName->text, "Zed");
  EXPECT_EQ(card->rank->text, "4");
  EXPECT_FALSE(card->ability->gameObject().activeSelf());
  EXPECT_TRUE(card->playerImagesParent->activeSelf());
  EXPECT_FALSE(card->blackCardBg->activeSelf());
  // Turning over also starts a fade of the mask's edge, which needs these further frames to reach
  // its minimum.
  rt.RunFrames(40, kDt);
  EXPECT_EQ(card->rectMask->softness, card->minSoftness);
}

TEST_F(MatchMakingTest, BackRefundsTheAbilityPaymentAndReturnsToTheMenu) {
  StandInMatch();
  auto profile = rt.assets().Get<PlayerInventoryManager>("StartingProfile");
  auto cache = rt.assets().Get<Int>("Variables/cacheAbilityCurrency");
  // The amount decides the currency that comes back: 5 and 9 return as gems, 100 as coins, and 0
  // returns nothing.
  struct Case {
    int cached, gems, coins;
  } cases[] = {{5, 5, 0}, {9, 9, 0}, {100, 0, 100}, {0, 0, 0}};
  for (auto& c : cases) {
    // Both balances are set afresh so a refund from one case can't count in the next.
    profile->SetCurrency(CurrencyType::Coins, 1000);
    profile->SetCurrency(CurrencyType::Gems, 50);
    MatchMakingHandler* lobby = OpenLobby(2);
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(rt.FindObjectsOfType<MainMenuHandler>().empty());  // the menu popup stepped aside
    // The payment is stored after the lobby opens, so the refund has to use the value found when
    // the button is pressed.
    cache->SetValue(c.cached);
    // The menu's character steps off its stage while the lobby covers it.
    GameObject* stage = rt.Find("Stage");
    ASSERT_NE(stage, nullptr);
    Ref<GameObject> character(&stage->transform().children().back()->gameObject());
    EXPECT_FALSE(character->activeSelf());
    // The counters run on through all cases, so each case compares with its own starting values.
    int on = toggledOn, tut = tutorials;
    size_t backs = CountDesign("MatchMaking:Back");
    lobby->backButton->onClick.Invoke();
    rt.RunFrames(2, kDt);
    EXPECT_EQ(profile->GetGems(), 50 + c.gems) << c.cached;
    EXPECT_EQ(profile->GetCoins(), 1000 + c.coins) << c.cached;
    // Clearing the stored payment keeps it from being refunded a second time.
    EXPECT_EQ(cache->Value, 0);
    EXPECT_EQ(toggledOn, on + 1);
    EXPECT_TRUE(character->activeSelf());
    EXPECT_EQ(tutorials, tut + 1);
    EXPECT_EQ(CountDesign("MatchMaking:Back"), backs + 1);
    EXPECT_EQ(rt.FindObjectOfType<MatchMakingHandler>(), nullptr);
    EXPECT_EQ(rt.FindObjectsOfType<MainMenuHandler>().size(), 1u);
  }
  // No countdown lives on after the lobby: the match never loads.
  rt.RunFrames(int(6 / kDt), kDt);
  // Six seconds outlast the full five-second countdown, so one left running would have loaded the
  // match by now.
  EXPECT_EQ(matches, 0);
  EXPECT_EQ(MatchMakingEvents::ConnectedPlayers.Count(), 0u);
}

// The lobby's draws reach the match it starts, once: a match started directly draws its own.
TEST_F(MatchMakingTest, TheMatchWearsTheLobbysDrawOnceAndDrawsItsOwnWithoutALobby) {
  testsupport::PrepareQuietMatch(rt, 9, 21);
  MatchMakingHandler* lobby = OpenLobby(9);
  ASSERT_NE(lobby, nullptr);
  auto abilities = rt.assets().Get<BotAbilitiesSO>(BotAbilitiesSO::kPath);
  auto cards = rt.assets().Get<PlayerCardsSO>("PlayerCards");
  // Both lists are copied, because the match works on the same shared assets and could change
  // them.
  const std::vector<AbilityType> drawnAbilities = abilities->botsWithAbility;
  const std::vector<int> drawnCharacters = cards->characterModelIndexes;
  ASSERT_EQ(drawnCharacters.size(), 7u);
  // Eight seconds cover the countdown and the loading screen after it.
  RunUntilTheMatch(8.f);
  ASSERT_EQ(rt.scenes().activeSceneName(), "Blastara");
  rt.RunFrames(3, kDt);
  EXPECT_EQ(abilities->botsWithAbility, drawnAbilities);
  // The flags mark a draw as waiting for the next match. Once the match has used it they are down,
  // so a later match draws for itself.
  EXPECT_FALSE(abilities->drawnForNextMatch);
  EXPECT_FALSE(cards->drawnForNextMatch);
  auto* bots = rt.FindObjectOfType<BotHandler>();
  ASSERT_NE(bots, nullptr);
  ASSERT_EQ(bots->spawnedBots.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    auto* looks = bots->spawnedBots[i]->GetComponent<ModelSetter>();
    ASSERT_NE(looks, nullptr);
    EXPECT_EQ(looks->GetCharacterIndex(), drawnCharacters[i]) << i;
  }

  // Straight into another match: its own ability draw, and the lobby's characters are forgotten.
  abilities->botsWithAbility.assign(9, AbilityType::None);
  rt.scenes().LoadSceneNow("Blastara");
  rt.RunFrames(3, kDt);
  // The list was filled with nine None entries before this load, so a count of three can only come
  // from a new draw.
  EXPECT_EQ(abilities->GetBotsWithAbilityListCount(), 3);
  EXPECT_TRUE(cards->characterModelIndexes.empty());
}

}  // namespace
