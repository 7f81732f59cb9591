/*
 * Feeds damaged profiles to the loader and checks what it makes of them. Each case puts a text in
 * the store, loads the profile and expects three results: the mended profile written back, the
 * original text kept under a backup key, and an error line naming the problem and the key. A
 * second load then has to leave the result alone. The last test covers several damages in a row,
 * where each different text gets a key of its own.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "engine/core/Log.h"
#include "progression/ProgressionFixture.h"

namespace {

using testutil::ProfileTest;

// What a text that cannot be read as a JSON object turns into: nothing of it is kept, not even the
// name in the cut-off case.
constexpr const char* kStarting =
    R"({"name":"Player","coins":300,"gems":20,"trophies":0,"selectedCharacter":{"characterIndex":0,"powerUpIndex":0},)"
    R"("characters":[{"characterIndex":0,"powerUpIndex":0}],"ability":0})";

// One damaged text with its expected outcome. The description also becomes part of the test's
// name, so it has to stay unique among the cases.
struct MendCase {
  const char* what;
  const char* stored;
  const char* loaded;  // the profile stored after the mend
  const char* reported;  // a fragment of the error line
};
// Printed by name: the raw bytes hold addresses, which would change the tests' listed names each run.
void PrintTo(const MendCase& c, std::ostream* os) { *os << c.what; }

class ProfileMendTest : public ProfileTest, public ::testing::WithParamInterface<MendCase> {};

TEST_P(ProfileMendTest, KeepsACopyReportsItAndLoadsTheNearestValidProfile) {
  const MendCase& c = GetParam();
  // The damage has to be in the store before Profile() runs, as the mend happens during that load.
  PreferenceHandler::PlayerProgress = std::string(c.stored);
  engine::LogCapture log;
  auto p = Profile();
  EXPECT_EQ(Stored(), c.loaded) << c.what;
  EXPECT_EQ(p->lastBackupKey(), PlayerInventoryManager::kBackupKey) << c.what;
  // The copy is the original text unchanged, so what the mend dropped can still be read there.
  EXPECT_EQ(PreferenceHandler::GetString(PlayerInventoryManager::kBackupKey), c.stored) << c.what;
  EXPECT_TRUE(log.Contains(c.reported, engine::LogLevel::Error)) << c.what;
  EXPECT_TRUE(log.Contains(PlayerInventoryManager::kBackupKey, engine::LogLevel::Error)) << c.what;
  // The mended profile is a fixed point: loading it again changes nothing and copies nothing.
  engine::Runtime next;
  auto q = Profile(next);
  EXPECT_TRUE(q->lastBackupKey().empty()) << c.what;
  EXPECT_EQ(Stored(), c.loaded) << c.what;
}

// Repairs keep what they can. Levels are limited to the character's range: -3 becomes 0 and 9
// becomes 5. In the duplicate case, entry 42 and "junk" are dropped, and the two entries for
// character 1 merge at the higher level 4, which the selection follows. A selection of 99 falls
// back to the first owned entry, character 5 at level 2. Wrong types give an empty name and 0
// coins, while 2.5 gems are cut to 2. The long name goes from 24 characters to 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileMendTest,
    ::testing::Values(
        MendCase{"not JSON", R"({"name":"A","coins":12)", kStarting, "not valid JSON"},
        MendCase{"not an object", R"([1,2,3])", kStarting, "not a JSON object"},
        MendCase{"negative balances",
                 R"({"name":"A","coins":-40,"gems":-2,"trophies":-9,"selectedCharacter":{"characterIndex":2,"powerUpIndex":1},"characters":[{"characterIndex":0,"powerUpIndex":0},{"characterIndex":2,"powerUpIndex":1}],"ability":2})",
                 R"({"name":"A","coins":0,"gems":0,"trophies":0,"selectedCharacter":{"characterIndex":2,"powerUpIndex":1},"characters":[{"characterIndex":0,"powerUpIndex":0},{"characterIndex":2,"powerUpIndex":1}],"ability":2})",
                 "coins was -40"},
        MendCase{"levels past the last and below the first",
                 R"({"name":"A","coins":1,"gems":1,"trophies":1,"selectedCharacter":{"characterIndex":3,"powerUpIndex":9},"characters":[{"characterIndex":0,"powerUpIndex":-3},{"characterIndex":3,"powerUpIndex":9}],"ability":0})",
                 R"({"name":"A","coins":1,"gems":1,"trophies":1,"selectedCharacter":{"characterIndex":3,"powerUpIndex":5},"characters":[{"characterIndex":0,"powerUpIndex":0},{"characterIndex":3,"powerUpIndex":5}],"ability":0})",
                 "power-up level 9"},
        MendCase{"selected character not in the catalogue",
                 R"({"name":"A","coins":1,"gems":1,"trophies":1,"selectedCharacter":{"characterIndex":99,"powerUpIndex":0},"characters":[{"characterIndex":5,"powerUpIndex":2},{"characterIndex":0,"powerUpIndex":1}],"ability":0})",
                 R"({"name":"A","coins":1,"gems":1,"trophies":1,"selectedCharacter":{"characterIndex":5,"powerUpIndex":2},"characters":[{"characterIndex":5,"powerUpIndex":2},{"characterIndex":0,"powerUpIndex":1}],"ability":0})",
                 "selected character 99"},
        MendCase{"owned entries that cannot be played, listed twice or malformed",
                 R"({"name":"A","coins":1,"gems":1,"trophies":1,"selectedCharacter":{"characterIndex":1,"powerUpIndex":1},"characters":[{"characterIndex":1,"powerUpIndex":1},{"characterIndex":42,"powerUpIndex":0},"junk",{"characterIndex":1,"powerUpIndex":4}],"ability":0})",
                 R"({"name":"A","coins":1,"gems":1,"trophies":1,"selectedCharacter":{"characterIndex":1,"powerUpIndex":4},"characters":[{"characterIndex":1,"powerUpIndex":4}],"ability":0})",
                 "owned character 42"},
        MendCase{"nothing owned",
                 R"({"name":"A","coins":9,"gems":1,"trophies":1,"selectedCharacter":{"characterIndex":0,"powerUpIndex":0},"characters":[],"ability":0})",
                 R"({"name":"A","coins":9,"gems":1,"trophies":1,"selectedCharacter":{"characterIndex":0,"powerUpIndex":0},"characters":[{"characterIndex":0,"powerUpIndex":0}],"ability":0})",
                 "no playable character"},
        MendCase{"values of the wrong type and an unknown ability",
                 R"({"name":7,"coins":"lots","gems":2.5,"trophies":1,"selectedCharacter":{"characterIndex":0,"powerUpIndex":0},"characters":[{"characterIndex":0,"powerUpIndex":0}],"ability":42})",
                 R"({"name":"","coins":0,"gems":2,"trophies":1,"selectedCharacter":{"characterIndex":0,"powerUpIndex":0},"characters":[{"characterIndex":0,"powerUpIndex":0}],"ability":0})",
                 "coins is not a number"},
        // Cut by characters, not bytes: "é" is two bytes.
        MendCase{"a name longer than the name field takes",
                 R"({"name":"éééééééééééééééééééééééé","coins":1,"gems":1,"trophies":1,"selectedCharacter":{"characterIndex":0,"powerUpIndex":0},"characters":[{"characterIndex":0,"powerUpIndex":0}],"ability":0})",
                 R"({"name":"éééééééééééééééééééé","coins":1,"gems":1,"trophies":1,"selectedCharacter":{"characterIndex":0,"powerUpIndex":0},"characters":[{"characterIndex":0,"powerUpIndex":0}],"ability":0})",
                 "the name was longer than 20 characters (48 bytes)"}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "not JSON"
      // becomes "not_JSON". The cast is needed because isalnum is undefined for negative char
      // values.
      std::string s;
      for (char ch : std::string(info.param.what)) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return s;
    });

TEST_F(ProfileTest, EarlierCopiesAreNeverOverwritten) {
  // Takes the plain backup key. The runtime in the next block is gone before more damage is
  // written, so a save made as its profile unloads cannot overwrite that damage.
  PreferenceHandler::PlayerProgress = std::string("first damage");
  { engine::Runtime r; Profile(r); }
  // The plain key now holds a different text, so this one goes to the key ending in 2.
  PreferenceHandler::PlayerProgress = std::string("second damage");
  { engine::Runtime r; Profile(r); }
  // The same damage once more: the load reports the key that already holds this text and creates
  // no third one.
  PreferenceHandler::PlayerProgress = std::string("second damage");
  engine::Runtime r;
  auto p = Profile(r);
  EXPECT_EQ(p->lastBackupKey(), "PlayerProgressBackup2");  // the same text is not copied twice
  EXPECT_EQ(PreferenceHandler::GetString("PlayerProgressBackup"), "first damage");
  EXPECT_EQ(PreferenceHandler::GetString("PlayerProgressBackup2"), "second damage");
  EXPECT_FALSE(PreferenceHandler::HasKey("PlayerProgressBackup3"));
  EXPECT_EQ(Stored(), kStarting);
}

}  // namespace
