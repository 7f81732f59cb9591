/*
 * Exercises the player's profile from first launch through spending, selecting, unlocking and
 * reloading. Changes go through the manager's methods, and the tests then read back the stored
 * JSON, the recorded analytics and the raised event. A second runtime on the same preference store
 * stands for the next start of the app. An owned character and the selection are separate entries
 * in the stored form, and several tests turn on when the two move together.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "architecture/events/GameEvent.h"
#include "engine/core/Log.h"
#include "progression/ProgressionFixture.h"

namespace {

using testutil::ProfileTest;

// Compared as exact text, so a changed key order or an added space fails the test as surely as a
// changed value.
constexpr const char* kStartingJson =
    R"({"name":"Player","coins":300,"gems":20,"trophies":0,"selectedCharacter":{"characterIndex":0,"powerUpIndex":0},)"
    R"("characters":[{"characterIndex":0,"powerUpIndex":0}],"ability":0})";

TEST_F(ProfileTest, FirstLaunchStoresTheStartingProfileWithTheFirstCharacterSelected) {
  // Must come before Profile(), since loading the profile is what writes the starting text.
  ASSERT_EQ(Stored(), "");
  auto p = Profile();
  EXPECT_EQ(Stored(), kStartingJson);
  EXPECT_EQ(p->GetCurrentCharacter(), p->playerInventory.characters[0]);
  EXPECT_EQ(p->GetCoins(), 300);
  EXPECT_TRUE(p->lastBackupKey().empty());
  // The write is flushed: nothing of the profile waits for a later commit.
  EXPECT_EQ(engine::Prefs::Store().unflushedCount(), 0u);
}

TEST_F(ProfileTest, StoredFormIsCompactInFieldOrderAndReadsBackEqual) {
  auto p = Profile();
  p->UpdateName("Zoë \"the\" Thrower");
  p->UpdateCharactersInventory(3);
  p->UpdateCurrentCharacter(3);
  // Raised after being selected, so both the selection and the owned entry read level 1 in the
  // text below.
  p->UpdatePowerIndex(3);
  p->UpdateTrophies(30);
  p->SetAbility(AbilityType::DeflectBombs);
  p->SaveProgress();
  EXPECT_EQ(Stored(),
            R"({"name":"Zoë \"the\" Thrower","coins":300,"gems":20,"trophies":30,)"
            R"("selectedCharacter":{"characterIndex":3,"powerUpIndex":1},)"
            R"("characters":[{"characterIndex":0,"powerUpIndex":0},{"characterIndex":3,"powerUpIndex":1}],"ability":3})");

  // Loads from the stored text alone; equality with the first profile shows that nothing was lost
  // in writing.
  engine::Runtime next;
  auto q = Profile(next);
  EXPECT_EQ(q->playerInventory, p->playerInventory);
  EXPECT_EQ(q->GetAbility(), AbilityType::DeflectBombs);
  EXPECT_TRUE(q->lastBackupKey().empty());
}

TEST_F(ProfileTest, ANameWithBrokenUtf8StillSaves) {
  auto p = Profile();
  // The byte 0xff never occurs in valid UTF-8. The literal is split because "\xffc" would be read
  // as one longer hex escape.
  p->UpdateName(std::string("ab\xff") + "c");
  EXPECT_NE(Stored().find("\"name\":\"ab"), std::string::npos);
  EXPECT_NE(Stored().find("\"coins\":300"), std::string::npos);
}

TEST_F(ProfileTest, CurrencyChangesClampRaiseTheEventSaveAndReportTheAskedQuantity) {
  auto p = Profile();
  int raised = 0;
  p->updateCurrency->Handler += [&] { ++raised; };
  p->SetCurrency(CurrencyType::Coins, 30);
  // Discards whatever the set-up call raised, so the count below belongs to AnimateCoins alone.
  raised = 0;

  p->AnimateCoins(-50);
  // 30 - 50 would be -20; the balance stops at 0.
  EXPECT_EQ(p->GetCoins(), 0);
  EXPECT_EQ(raised, 1);
  EXPECT_NE(Stored().find("\"coins\":0,"), std::string::npos);
  EXPECT_TRUE(Resources().empty());  // the fly-in's own step: no analytics

  p->SetCurrency(CurrencyType::Coins, 30);
  p->UpdateCoins(-50, CurrencyPlacement::UpgradePowerUp);
  EXPECT_EQ(p->GetCoins(), 0);
  auto r = Resources();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["flow"], "Sink");
  EXPECT_EQ(r[0]["currency"], "Coins");
  // The report carries the 50 that was asked for, although only 30 coins were there to take. The
  // sign shows in the flow, not in the amount.
  EXPECT_EQ(r[0]["amount"].get<double>(), 50.0);
  EXPECT_EQ(r[0]["itemType"], "UpgradePowerUp");
  EXPECT_EQ(r[0]["itemId"], "Coins");

  raised = 0;
  // Blanks the stored profile so that a save becomes visible: text found there afterwards can only
  // come from the call with amount 0.
  PreferenceHandler::PlayerProgress = std::string("");
  p->UpdateGems(0, CurrencyPlacement::DailyReward);
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(Stored().empty());
  EXPECT_EQ(Resources().size(), 1u);  // an amount of 0 is not reported

  p->UpdateGems(15, CurrencyPlacement::MatchReward2X);
  EXPECT_EQ(p->GetGems(), 35);
  r = Resources();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1]["flow"], "Source");
  EXPECT_EQ(r[1]["currency"], "Gems");
  EXPECT_EQ(r[1]["itemType"], "MatchReward2X");

  // A balance never wraps around past the top of its range.
  p->SetCurrency(CurrencyType::Coins, 2147483000);
  // 2147483000 + 1000 is 353 above the largest 32-bit signed value, so the sum has to be limited
  // before it is stored in that range.
  p->AnimateCoins(1000);
  EXPECT_EQ(p->GetCoins(), 2147483647);
}

TEST_F(ProfileTest, SelectingJoinsTheOwnedRecordButALoadedSelectionIsItsOwn) {
  {
    auto p = Profile();
    p->UpdateCharactersInventory(2);
    p->UpdateCharactersInventory(2);  // owned already: nothing added, still saved
    EXPECT_EQ(p->playerInventory.characters.size(), 2u);
    p->UpdateCurrentCharacter(2);
    // One call moves both readings to 1, because selecting tied the selection to the owned entry.
    p->UpdatePowerIndex(2);
    EXPECT_EQ(p->GetCurrentCharacterPowerUpIndex(), 1);
    EXPECT_EQ(p->GetSpecificCharacterPowerUpIndex(2), 1);
    EXPECT_EQ(p->GetSpecificCharacterPowerUpIndex(5), 0);  // not owned
    p->UpdateCurrentCharacter(6);                          // not owned: unchanged
    EXPECT_TRUE(p->IsCharacterSelected(2));
  }
  engine::Runtime next;
  auto q = Profile(next);
  ASSERT_EQ(q->GetCurrentCharacterIndex(), 2);
  // After a load the owned entry goes from 1 to 2 while the selection stays at 1. Selecting the
  // character again ties them, and the selection reads 2.
  q->UpdatePowerIndex(2);
  EXPECT_EQ(q->GetSpecificCharacterPowerUpIndex(2), 2);
  EXPECT_EQ(q->GetCurrentCharacterPowerUpIndex(), 1);  // separate until selected again
  q->UpdateCurrentCharacter(2);
  EXPECT_EQ(q->GetCurrentCharacterPowerUpIndex(), 2);
}

// One way to end a rewarded unlock of character 4: with that character selected, or with the
// starting selection left alone.
struct RadCase {
  int selectAfterUnlock;  // -1: keep the current selection
  int expectSelected;
  bool expectLogLine;
};
// Printed by name: the raw bytes hold addresses, which would change the tests' listed names each run.
void PrintTo(const RadCase& c, std::ostream* os) { *os << "select " << c.selectAfterUnlock << ", expect " << c.expectSelected << (c.expectLogLine ? ", logged" : ""); }
class RewardedUnlockTest : public ProfileTest, public ::testing::WithParamInterface<RadCase> {};

TEST_P(RewardedUnlockTest, LockingEndsTheUnlockAndRevertsOnlyWhenItWasSelected) {
  auto p = Profile();
  p->UpdateCharacterByRad(4);
  EXPECT_TRUE(p->IsCharacterUnlockedByRad(4));
  // The unlock alone does not select the character, so the -1 case still has character 0 selected
  // when the lock comes.
  if (GetParam().selectAfterUnlock >= 0) p->UpdateCurrentCharacter(GetParam().selectAfterUnlock);
  // Opened after the selection, so that only lines logged by the lock itself are searched.
  engine::LogCapture log;
  p->LockCharacterByRAD();
  EXPECT_EQ(p->GetCurrentCharacterIndex(), GetParam().expectSelected);
  EXPECT_EQ(p->characterUnlockedByRAD.characterIndex, -1);
  EXPECT_EQ(log.Contains("Character Updated to 1st"), GetParam().expectLogLine);
}
INSTANTIATE_TEST_SUITE_P(Cases, RewardedUnlockTest,
                         ::testing::Values(RadCase{4, 0, true}, RadCase{-1, 0, false}));

TEST_F(ProfileTest, ARewardedSelectionPlaysAtTheAuthoredLevelAndIsStoredByValue) {
  auto p = Profile();
  p->UpdateCharacterByRad(4);
  p->UpdateCurrentCharacter(4);
  // Level 2 comes with the unlock: no power-up was bought here, and the character is not among the
  // purchased ones.
  EXPECT_EQ(p->GetCurrentCharacter(), InventoryCharacter(4, 2));
  EXPECT_NE(Stored().find(R"("selectedCharacter":{"characterIndex":4,"powerUpIndex":2})"), std::string::npos);
  EXPECT_FALSE(p->IsCharacterPurchased(4));
}

TEST_F(ProfileTest, AStoredSelectionOfAnUnownedCharacterRevertsToTheFirstOwnedAtStartUp) {
  // The app ended during a rewarded-ad unlock.
  PreferenceHandler::PlayerProgress = std::string(
      R"({"name":"A","coins":5,"gems":1,"trophies":2,"selectedCharacter":{"characterIndex":4,"powerUpIndex":2},)"
      R"("characters":[{"characterIndex":1,"powerUpIndex":3},{"characterIndex":0,"powerUpIndex":0}],"ability":0})");
  // Character 1 is listed before character 0 in the stored text, so the expected fallback shows
  // that list order decides, not the lowest index. Its own level 3 comes along.
  engine::LogCapture log;
  auto p = Profile();
  EXPECT_EQ(p->GetCurrentCharacter(), InventoryCharacter(1, 3));
  EXPECT_TRUE(log.Contains("rewarded-ad unlock"));
  EXPECT_TRUE(p->lastBackupKey().empty());  // a known situation, not damage
  EXPECT_NE(Stored().find(R"("selectedCharacter":{"characterIndex":1,"powerUpIndex":3})"), std::string::npos);
}

TEST_F(ProfileTest, AProfileWithoutAbilityReadsNoneAndUnknownKeysAreIgnored) {
  // Gems, trophies and ability are absent and "extra" is unknown. The empty backup key below shows
  // that neither counts as damage, so no copy is made.
  PreferenceHandler::PlayerProgress = std::string(
      R"({"name":"B","coins":7,"extra":[1,2],"selectedCharacter":{"characterIndex":0,"powerUpIndex":0},)"
      R"("characters":[{"characterIndex":0,"powerUpIndex":0}]})");
  auto p = Profile();
  EXPECT_EQ(p->GetAbility(), AbilityType::None);
  EXPECT_EQ(p->GetCoins(), 7);
  EXPECT_EQ(p->GetGems(), 0);
  EXPECT_TRUE(p->lastBackupKey().empty());
}

}  // namespace
