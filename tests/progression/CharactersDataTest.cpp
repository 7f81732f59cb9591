/*
 * Checks the character catalogue from two sides. The first test loads the real asset through a
 * runtime and holds its balance to rules on stats, prices and looks; the others feed short JSON
 * texts through FromText, which sets the text on a fresh object and parses it at once. Lookups
 * past the end answer -1 for prices, and the minimum and maximum stats come back as a pair of
 * optionals.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "progression/CharactersData.h"

namespace {

// Parse errors leave this helper as exceptions, which the bad-catalogue test relies on.
CharactersData FromText(const std::string& text) {
  CharactersData d;
  d.json = text;
  d.LoadDataFromJson();
  return d;
}

TEST(CharactersDataTest, TheAuthoredCatalogueMakesEveryUpgradeWorthBuying) {
  engine::Runtime rt;
  auto cat = rt.assets().Get<CharactersData>("Characters");
  ASSERT_GE(cat->GetCharactersCount(), 8);
  std::set<std::string> names;
  std::set<std::tuple<std::string, std::string, bool>> shapes;
  for (int c = 0; c < cat->GetCharactersCount(); ++c) {
    const CharacterMeta& m = cat->GetCharacterInfoWithIndex(c);
    SCOPED_TRACE(m.CharacterName);
    EXPECT_TRUE(names.insert(m.CharacterName).second);
    shapes.insert({m.model.accessory + "/" + m.model.silhouette, m.model.accessory, m.model.isAdult});
    ASSERT_GE(cat->GetCharacterTotalPowers(c), 5);
    EXPECT_EQ(cat->GetCharacterUnlockingPrice(c) == 0, c == 0);  // only the first is free
    // Index of the last level. The price stored on level l - 1 pays for the step to l, so the loop
    // checks no price for the last level itself.
    int last = cat->GetCharacterTotalPowers(c) - 1;
    for (int l = 1; l <= last; ++l) {
      const PowerUps &a = cat->GetPowerUp(c, l - 1), &b = cat->GetPowerUp(c, l);
      // Every level improves all four stats, and the price of an upgrade rises with the level
      // but stays within a few matches' pay (100 to 350 coins each).
      EXPECT_GT(b.health, a.health);
      EXPECT_GT(b.speed, a.speed);
      EXPECT_GT(b.bombRange, a.bombRange);
      EXPECT_GT(b.stamina, a.stamina);
      EXPECT_GT(a.upgradePrice, 0);
      EXPECT_LE(a.upgradePrice, 10 * 250);
      // Price comparison needs two earlier levels: at l = 1 the index l - 2 would be -1.
      if (l >= 2) {
        EXPECT_GT(a.upgradePrice, cat->GetPowerUp(c, l - 2).upgradePrice);
      }
    }
    EXPECT_EQ(cat->GetPowerUpgradePrice(c, last + 1), -1);
  }
  EXPECT_EQ(cat->GetCharacterUnlockingPrice(cat->GetCharactersCount()), -1);
  // Distinct at a glance: no two characters share accessory and silhouette.
  EXPECT_EQ(shapes.size(), size_t(cat->GetCharactersCount()));
}

TEST(CharactersDataTest, OneCharacterOfOneLevelIsItsOwnRangeAndDefaultsFillMissingKeys) {
  CharactersData d = FromText(
      R"({"characters":[{"CharacterName":"Solo","price":5,"HealthBarYPos":2,"other":1,)"
      R"("powerUps":[{"health":90,"speed":3.5,"bombRange":4,"stamina":2,"staminaCoolDown":3,"upgradePrice":70}]}]})");
  ASSERT_EQ(d.GetCharactersCount(), 1);
  // The text has no CharacterScale, so 1 is the default.
  EXPECT_EQ(d.GetCharacterInfoWithIndex(0).CharacterScale, 1.f);
  EXPECT_EQ(d.GetHeathBarYPos(0), 2.f);
  auto [lo, hi] = d.GetMinMaxPowerUpsValues();
  ASSERT_TRUE(lo && hi);
  // With one level both ends carry its four stats. The cool-down and price stay 0 in the range
  // although the text gives 3 and 70, as they take no part in it.
  for (const PowerUps* p : {&*lo, &*hi}) {
    EXPECT_EQ(p->health, 90);
    EXPECT_EQ(p->speed, 3.5f);
    EXPECT_EQ(p->bombRange, 4.f);
    EXPECT_EQ(p->stamina, 2.f);
    EXPECT_EQ(p->staminaCoolDown, 0.f);
    EXPECT_EQ(p->upgradePrice, 0);
  }
  EXPECT_EQ(d.GetPowerUpgradePrice(0, 0), 70);
  EXPECT_EQ(d.GetPowerUpgradePrice(0, 1), -1);
  EXPECT_EQ(d.GetCharacterUnlockingPrice(1), -1);
}

TEST(CharactersDataTest, RangeSpansEveryLevelOfEveryCharacter) {
  CharactersData d = FromText(
      R"({"characters":[{"CharacterName":"A","powerUps":[{"health":100,"speed":4,"bombRange":4,"stamina":2}]},)"
      R"({"CharacterName":"B","powerUps":[{"health":80,"speed":5,"bombRange":3,"stamina":2},{"health":150,"speed":3,"bombRange":6,"stamina":1}]}]})");
  auto [lo, hi] = d.GetMinMaxPowerUpsValues();
  ASSERT_TRUE(lo && hi);
  // Each stat is taken on its own, so the low end matches no single level: health 80 and bomb
  // range 3 come from B's first level, speed 3 and stamina 1 from its second.
  EXPECT_EQ(std::make_tuple(lo->health, lo->speed, lo->bombRange, lo->stamina), std::make_tuple(80, 3.f, 3.f, 1.f));
  EXPECT_EQ(std::make_tuple(hi->health, hi->speed, hi->bombRange, hi->stamina), std::make_tuple(150, 5.f, 6.f, 2.f));
  EXPECT_FALSE(FromText(R"({"characters":[]})").GetMinMaxPowerUpsValues().first);
}

TEST(CharactersDataTest, AnEmptyTextIsLoggedAndKeepsTheCatalogue) {
  CharactersData d = FromText(R"({"characters":[{"CharacterName":"A"}]})");
  // The object is already loaded with one character, so the second load meets an empty text with
  // something to lose.
  d.json.clear();
  engine::LogCapture log;
  d.LoadDataFromJson();
  EXPECT_TRUE(log.Contains("JSON string is empty.", engine::LogLevel::Error));
  EXPECT_EQ(d.GetCharactersCount(), 1);
}

TEST(CharactersDataTest, ABadCatalogueNamesTheCharacterAndTheKey) {
  struct Bad { const char* text; const char* fragment; };
  for (Bad b : {Bad{R"({"characters":[{"CharacterName":"A","price":"ten"}]})", "(\"A\") key \"price\""},
                Bad{R"({"characters":[{"CharacterName":"A"},{"CharacterName":"A"}]})", "repeats the name"},
                Bad{R"({"characters":[{"price":1}]})", "no \"CharacterName\""},
                Bad{R"({"characters":[{"CharacterName":"A","powerUps":[{"speed":"fast"}]}]})", "power-up level 0 key \"speed\""},
                Bad{R"({"characters":)", "not valid JSON"}}) {
    try {
      FromText(b.text);
      // Reached only when a bad text loads without throwing; an exception of another type escapes
      // the handler and fails the test too.
      ADD_FAILURE() << b.text;
    } catch (const engine::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(b.fragment), std::string::npos) << e.what();
    }
  }
}

}  // namespace
