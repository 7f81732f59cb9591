/*
 * Drives matches through GameManager: combatants' falls are reported with SetPlayerRank, the match
 * is closed with OnGameEnd, and ranks, saved level, analytics, ads, music, timer and scene change
 * are checked. Match builds the controller, a frame lets it start, and raising onGameStart sets
 * availableRank to the number of combatants; ranks count down from there. GameManager::Instance is
 * static, so a test that builds several matches in a row resets it and destroys the old controller
 * before the next one.
 */
#include <gtest/gtest.h>

#include "audio/SoundManager.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/ui/Ui.h"
#include "match/CountDownHandler.h"
#include "match/GameTimer.h"
#include "preferences/PreferenceHandler.h"
#include "tests/match/MatchFixture.h"

using namespace matchtest;

namespace {

class GameManagerTest : public MatchTest {};

// One human and nine bots make 10 combatants. The first bot to fall takes rank 10, availableRank
// drops to 9, and the human is moved to 9 at the same time.
TEST_F(GameManagerTest, TenCombatantsFirstEliminatedBotTakesTenthAndHumanNinth) {
  auto* gm = Match(1, 9);
  rt.RunFrames(1);
  onGameStart->Invoke();
  EXPECT_EQ(gm->availableRank, 10);
  gm->SetPlayerRank(botList[4]);
  EXPECT_EQ(gm->players[4].playerRank, 10);
  EXPECT_EQ(gm->availableRank, 9);
  EXPECT_EQ(gm->GetPlayer()->playerRank, 9);
  // Each further bot takes the next better rank; the human always holds the number standing.
  gm->SetPlayerRank(botList[0]);
  EXPECT_EQ(gm->players[0].playerRank, 9);
  EXPECT_EQ(gm->GetPlayer()->playerRank, 8);
  // A second report of the same bot takes no rank.
  gm->SetPlayerRank(botList[0]);
  EXPECT_EQ(gm->players[0].playerRank, 9);
  EXPECT_EQ(gm->availableRank, 8);
}

// The rank is the number standing when the human falls, or 1 if the human outlasts the bots. With
// 7 bots, 3 falls leave 8 - 3 = 5, a fail; with 5 bots, 6 - 3 = 3 completes. Rank 3 completes and
// rank 4 fails, and a fail leaves the level where it was.
TEST_F(GameManagerTest, FinalRankDecidesResultAndLevelAdvance) {
  struct Case {
    int bots;
    int botsKilledBeforeHuman;  // -1: every bot falls, the human never does
    int level;
    int rank;
    const char* result;
    int levelAfter;
  };
  for (auto c : {Case{7, 3, 4, 5, "Level4:Fail", 4},      // 5 standing when the human falls
                 Case{5, 3, 4, 3, "Level4:Complete", 5},  // completion at rank 3
                 Case{4, 2, 6, 3, "Level6:Complete", 7},
                 Case{3, -1, 2, 1, "Level2:Complete", 3},  // last bot eliminated
                 Case{3, -1, 7, 1, "Level7:Complete", 8},
                 Case{3, -1, 11, 1, "Level11:Complete", 12},
                 Case{3, -1, 12, 1, "Level12:Complete", 8},  // the last level wraps to 8
                 Case{3, 0, 12, 4, "Level12:Fail", 12}}) {
    SCOPED_TRACE(c.result);
    // Clearing the instance lets this row's controller take its place, and clearing the analytics
    // keeps the counts of 1 below to this row.
    GameManager::Instance.reset();
    analytics->Clear();
    auto* gm = Match(c.level, c.bots);
    rt.RunFrames(1);
    onGameStart->Invoke();
    int killed = c.botsKilledBeforeHuman < 0 ? c.bots : c.botsKilledBeforeHuman;
    for (int i = 0; i < killed; ++i) gm->SetPlayerRank(botList[size_t(i)]);
    // In the rows with -1 the human is never reported, so the rank of 1 comes from the bots' falls
    // alone.
    if (c.botsKilledBeforeHuman >= 0) gm->SetPlayerRank(human);
    gm->OnGameEnd();
    EXPECT_EQ(playerRank->Value, c.rank);
    EXPECT_EQ(CountDesign(c.result), 1u);
    EXPECT_EQ(CountDesign("Level" + std::to_string(c.level) + ":Start"), 1u);
    EXPECT_EQ(currentLevel->Value, c.levelAfter);
    // Written through at once.
    currentLevel->Load();
    // Load has just replaced the value in memory with the stored one, so this compares what
    // OnGameEnd saved.
    EXPECT_EQ(currentLevel->Value, c.levelAfter);
    // The frame after Destroy lets the controller go before the next row builds another.
    rt.Destroy(&gm->gameObject());
    rt.RunFrames(1);
  }
}

// Of 6 combatants one bot falls, which puts the human at 5, and the human's own fall keeps that 5.
// The next two bots take ranks 5 and 4, which lifts the human to 3 and turns a fail into a
// completion.
TEST_F(GameManagerTest, BotFallingAfterTheHumanStillImprovesTheHumansRank) {
  auto* gm = Match(3, 5);  // 6 combatants
  rt.RunFrames(1);
  onGameStart->Invoke();
  gm->SetPlayerRank(botList[0]);
  gm->SetPlayerRank(human);
  EXPECT_EQ(gm->GetPlayer()->playerRank, 5);
  EXPECT_EQ(gm->availableRank, 5);  // the human's fall hands out no rank
  gm->SetPlayerRank(botList[1]);
  gm->SetPlayerRank(botList[2]);
  EXPECT_EQ(gm->GetPlayer()->playerRank, 3);
  gm->OnGameEnd();
  EXPECT_EQ(playerRank->Value, 3);
  EXPECT_EQ(CountDesign("Level3:Complete"), 1u);
}

TEST_F(GameManagerTest, MatchEndsOnceAndLoadsTheResultSceneAfterTwoPointSixSeconds) {
  int resultBuilds = 0;
  rt.scenes().Register("WinFailScene", {[&](engine::Runtime&) { ++resultBuilds; }, {}});
  auto* gm = Match(12, 3);
  rt.RunFrames(1);
  onGameStart->Invoke();
  for (auto* b : botList) gm->SetPlayerRank(b);
  // The capture opens after the bots' falls, so the line count taken after the first OnGameEnd is
  // the mark that later calls must not move.
  engine::LogCapture log;
  gm->OnGameEnd();
  size_t linesAfterFirst = log.lines().size();
  Run(1.0f);
  // The human's delayed defeat and a stray bullet arrive after the end.
  gm->SetPlayerRank(human);
  gm->OnGameEnd();
  gm->OnGameEnd();
  // Late falls and repeated ends must be ignored without a log line, not just without an effect on
  // rank and level.
  EXPECT_EQ(log.lines().size(), linesAfterFirst);
  EXPECT_TRUE(gm->HasGameEnded());
  EXPECT_EQ(CountDesign("Level12:Complete"), 1u);
  EXPECT_EQ(analytics->OfKind("progression").size(), 2u);  // Start and Complete
  EXPECT_EQ(currentLevel->Value, 8);  // wrapped once, not advanced again to 9
  EXPECT_EQ(playerRank->Value, 1);
  Run(1.5f);  // 2.5 s after the end
  EXPECT_EQ(resultBuilds, 0);
  // This brings the time to 2.9 s after the end, past the 2.6 s delay.
  Run(0.4f);
  EXPECT_EQ(resultBuilds, 1);
  EXPECT_EQ(rt.scenes().activeSceneName(), "WinFailScene");
  // OnGameEnd was called three times, so a load queued by a repeat would show up within these
  // three seconds.
  Run(3.f);
  EXPECT_EQ(resultBuilds, 1);
}

TEST_F(GameManagerTest, StartResetsAbilityCurrencyAndReportsTheStart) {
  cacheAbilityCurrency->Value = 40;
  PreferenceHandler::MenuFirstTime = 0;
  Match(5, 3);
  rt.RunFrames(1);
  EXPECT_EQ(cacheAbilityCurrency->Value, 0);
  EXPECT_EQ(int(PreferenceHandler::MenuFirstTime), 1);
  EXPECT_EQ(CountDesign("Level5:Start"), 1u);
}

TEST_F(GameManagerTest, AMatchWithoutTheHumanEndsWithoutAResult) {
  auto* gm = Match(4, 3);
  // Match adds the human last, so pop_back takes out the human and leaves the bots in place.
  gm->players.pop_back();
  rt.RunFrames(1);
  onGameStart->Invoke();
  engine::LogCapture log;
  for (auto* b : botList) gm->SetPlayerRank(b);
  gm->OnGameEnd();
  EXPECT_TRUE(log.Contains("without the human", engine::LogLevel::Error));
  EXPECT_EQ(currentLevel->Value, 4);
  EXPECT_EQ(CountDesign("Level4:Complete") + CountDesign("Level4:Fail"), 0u);
}

// Level 1 asks for no interstitial, levels 2 and 9 ask for one, and an interstitial that is ready
// already is not asked for again. A rewarded video is loaded in every row, whatever the level.
TEST_F(GameManagerTest, InterstitialPreloadsOnlyFromLevelTwo) {
  struct Case { int level; bool ready; int loads; };
  for (auto c : {Case{1, false, 0}, Case{2, false, 1}, Case{9, false, 1}, Case{2, true, 0}}) {
    SCOPED_TRACE(c.level);
    GameManager::Instance.reset();
    // The ad service has to exist before Match, because the loads are counted as soon as Match
    // returns, without a frame in between.
    auto* ads = AddMediation();
    ads->interstitialReady = c.ready;
    auto* gm = Match(c.level, 3);
    EXPECT_EQ(ads->interstitialLoads, c.loads);
    EXPECT_EQ(ads->rewardedLoads, 1);
    rt.Destroy(&gm->gameObject());
    rt.Destroy(&ads->gameObject());
    rt.RunFrames(1);
  }
}

TEST_F(GameManagerTest, SecondControllerGoesAndTheFirstStaysInstance) {
  auto* first = Match(1, 3);
  // A Ref turns false once its object is destroyed, which makes it possible to ask about the
  // second controller after it is gone.
  engine::Ref<GameManager> second(Match(1, 3));
  rt.RunFrames(1);
  EXPECT_EQ(GameManager::Instance.get(), first);
  EXPECT_FALSE(second) << "the second controller is gone";
  rt.Destroy(&first->gameObject());
  rt.RunFrames(1);
  EXPECT_FALSE(GameManager::Instance);
}

// Adds an audio system and a SoundManager to the match, so the switch to the music for the last
// two can be seen in isLastPlayer.
class MatchMusicTest : public MatchTest {
 protected:
  void SetUp() override {
    MatchTest::SetUp();
    engine::audio::AudioSystem::Options o;
    // No sound device is opened, so these tests also run on a machine without one.
    o.openDevice = false;
    rt.AddSystem<engine::audio::AudioSystem>(o);
    SoundManager::Create(rt);
  }
};

// Four combatants: the first fall leaves 3 and changes nothing, the second leaves 2 and switches
// the music on.
TEST_F(MatchMusicTest, LastTwoMusicStartsOnlyWhenABotsFallLeavesTwo) {
  auto* gm = Match(3, 3);  // 4 combatants
  rt.RunFrames(1);
  onGameStart->Invoke();
  gm->SetPlayerRank(botList[0]);
  EXPECT_FALSE(SoundManager::Instance->isLastPlayer);
  gm->SetPlayerRank(botList[1]);
  EXPECT_TRUE(SoundManager::Instance->isLastPlayer);
  gm->SetPlayerRank(botList[2]);
  gm->OnGameEnd();
  EXPECT_FALSE(SoundManager::Instance->isLastPlayer);  // switched off as the match ends
}

// The count also drops to 2 here, but through the human's own fall, which must not start the music
// for the last two.
TEST_F(MatchMusicTest, HumansOwnFallLeavingTwoKeepsTheMusic) {
  auto* gm = Match(3, 2);  // 3 combatants
  rt.RunFrames(1);
  onGameStart->Invoke();
  gm->SetPlayerRank(human);
  EXPECT_FALSE(SoundManager::Instance->isLastPlayer);
  EXPECT_EQ(gm->GetPlayer()->playerRank, 3);
}

TEST_F(GameManagerTest, TimerCountsUpInRealTimeAndFreezesAtTheEnd) {
  GameTimer* timer;
  engine::ui::Text* text;
  {
    // The timer gets its text inside the scope, so the two are connected before the first frame.
    engine::ConstructionScope scope(rt);
    auto* go = rt.CreateObject("Timer");
    timer = go->AddComponent<GameTimer>();
    text = go->AddComponent<engine::ui::Text>();
    timer->timerText = text;
  }
  auto* gm = Match(1, 3);
  gm->gameTimer = timer;
  rt.RunFrames(1);
  // At half speed 65 real seconds are only 32.5 of game time, so a timer running on game time
  // would not read 01:05.
  engine::Time::SetTimeScale(0.5f);  // real time, not game time
  timer->StartGameTimer();
  rt.RunFrames(1);
  EXPECT_EQ(text->text, "00:00");
  Run(65.f, 0.05f);
  EXPECT_EQ(text->text, "01:05");
  // Minutes run on past the hour: 3661 seconds are 61 minutes and 1 second.
  EXPECT_EQ(GameTimer::Format(3600 + 61), "61:01");
  for (auto* b : botList) gm->SetPlayerRank(b);
  gm->OnGameEnd();
  EXPECT_FALSE(timer->setTimer);
  Run(5.f, 0.05f);
  EXPECT_EQ(text->text, "01:05");
  // The time scale is set through a static call, so it is put back to normal here.
  engine::Time::SetTimeScale(1.f);
}

TEST_F(GameManagerTest, CountdownGrowsEachPictureInTurnThenStartsTheMatch) {
  auto* gm = Match(1, 3);
  int starts = 0;
  // The counter listens to the same event as the controller, so it shows how often the countdown
  // raises it.
  onGameStart->Handler.Subscribe([&] { ++starts; });
  CountDownHandler* cd;
  std::vector<engine::Transform*> pics;
  {
    engine::ConstructionScope scope(rt);
    auto* go = rt.CreateObject("CountDown");
    cd = go->AddComponent<CountDownHandler>();
    for (int i = 0; i < 3; ++i) pics.push_back(&rt.CreateObject("Pic", &go->transform())->transform());
    cd->countDownImages = pics;
    cd->OnGameStart = onGameStart;
  }
  // The countdown destroys itself after starting the match, and the Ref can still be checked then,
  // which the raw pointer could not.
  engine::Ref<CountDownHandler> ref(cd);
  Run(0.5f);
  EXPECT_GT(pics[0]->localScale().x, 1.f);
  EXPECT_FLOAT_EQ(pics[1]->localScale().x, 1.f);  // the second waits its turn
  Run(0.5f);
  EXPECT_FLOAT_EQ(pics[0]->localScale().x, 0.f);
  EXPECT_GT(pics[1]->localScale().x, 1.f);
  Run(1.4f);  // 2.4 s: the last still grows
  EXPECT_EQ(starts, 0);
  // At 2.7 s the last picture is done and the event has been raised once; availableRank is then 4,
  // for three bots and the human.
  Run(0.3f);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(gm->availableRank, 4);
  rt.RunFrames(1);
  EXPECT_FALSE(ref);  // the countdown is gone
}

}  // namespace
