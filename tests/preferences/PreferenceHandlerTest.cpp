/*
 * Checks the typed preferences against the key-value store beneath them: defaults, the exact keys
 * and text written, and what happens to values outside a preference's range. Reading and writing
 * treat a bad number differently: a read returns the default, logs once and leaves the store
 * alone, while a setter brings the number into range before storing it. The last tests cover
 * remote configuration, which parses delivered text into two of these preferences and keeps the
 * old value when the text is malformed. Scoped stores and temporary directories keep stored values
 * from passing between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "preferences/PreferenceHandler.h"
#include "storage/TempDir.h"

using P = PreferenceHandler;

namespace {

TEST(PreferenceHandlerTest, AFreshInstallReadsEveryDefault) {
  testutil::TempDir dir;
  // Opened on an empty directory, so whatever is read here comes from the preference's own
  // default.
  engine::ScopedPrefStore scoped(engine::PrefStore::Open(dir.path()));
  for (auto* p : {&P::NoAds, &P::PowerupTutorial, &P::DailyGiftTutorial, &P::DirectlyInGameplay, &P::MenuFirstTime,
                  &P::CurrentSoundIndex, &PrefKeys::DumbAICount, &PrefKeys::AvgAICount, &PrefKeys::IntelliAICount})
    EXPECT_EQ(p->Get(), 0) << p->key;
  EXPECT_EQ(P::AdsDelay, 30);
  EXPECT_EQ(P::EnemySpeed, 14);
  EXPECT_EQ(PrefKeys::Booster, 3);
  EXPECT_EQ(PrefKeys::CoolDown, 5);
  // Looked up by stored key rather than by member name, so a preference bound to the wrong key
  // fails as well as one with the wrong default.
  std::map<std::string, float> floats = {
      {"SoundVolume", 1},       {"CameraFov", 60},       {"CameraFOV", 60},        {"ProjectileAngle", 14},
      {"ProjectilePos", 14},    {"ScaryChildScale", 8},  {"PlayerSpeed", 5},       {"BotSpeed", 4},
      {"CameraAdjustmentY", 1.4f}, {"CameraAdjustmentZ", -3.6f}, {"XClampXAxis", 0}, {"XClampYAxis", 0},
      {"ZClampXAxis", 0},       {"ZClampYAxis", 0},      {"CameraOrthoHeight", 0}, {"CameraXPos", 0},
      {"CameraYPos", 0},        {"CameraZPos", 0},       {"CameraXRot", 0},        {"CameraYRot", 0},
      {"CameraZRot", 0}};
  for (auto* p : {&P::SoundVolume, &P::CameraFov, &P::CameraFOV, &P::ProjectileAngle, &P::ProjectilePos,
                  &P::ScaryChildScale, &P::PlayerSpeed, &P::BotSpeed, &P::CameraAdjustmentY, &P::CameraAdjustmentZ,
                  &P::XClampXAxis, &P::XClampYAxis, &P::ZClampXAxis, &P::ZClampYAxis, &P::CameraOrthoHeight,
                  &P::CameraXPos, &P::CameraYPos, &P::CameraZPos, &P::CameraXRot, &P::CameraYRot, &P::CameraZRot}) {
    // Must come before the lookup below: operator[] on a missing key would insert 0 and could
    // match a preference whose default is 0.
    ASSERT_TRUE(floats.count(p->key)) << p->key;
    EXPECT_EQ(p->Get(), floats[p->key]) << p->key;
  }
  EXPECT_TRUE(P::LineGuardToggle);
  EXPECT_TRUE(P::PlayerArmedAfterHit);
  EXPECT_FALSE(P::Obstacles);
  EXPECT_FALSE(P::IsCameraOrtho);
  EXPECT_EQ(P::remoteLevelSequence.Get(), "1,4,4,3,2,4,1,3,2");
  for (auto* p : {&P::PlayerProgress, &P::NewBombsInLevel, &P::CurrentSoundName, &PrefKeys::AutoFire,
                  &PrefKeys::PlayerArmed, &PrefKeys::IsUserEnter})
    EXPECT_EQ(p->Get(), "") << p->key;
  EXPECT_FALSE(P::HasKey(PrefKeys::deviceid));
  EXPECT_EQ(engine::Prefs::Store().size(), 0u);  // reading stores nothing
}

TEST(PreferenceHandlerTest, SettersWriteTheirOwnKeyAndSavePrefsMakesItLast) {
  // Declared outside the inner block, so the directory is still there when the store is opened a
  // second time.
  testutil::TempDir dir;
  {
    engine::ScopedPrefStore scoped(engine::PrefStore::Open(dir.path()));
    P::CameraFov = 75.f;
    P::MenuFirstTime = 1;
    P::Obstacles = true;
    P::LineGuardToggle = false;
    P::PlayerProgress = std::string(R"({"coins":5})");
    P::remoteLevelSequence = std::string("2,2");
    EXPECT_EQ(P::CameraFOV, 60.f);  // differs only in case: a key of its own
    EXPECT_EQ(P::CameraFov, 75.f);
    // RawDb looks at the database on disk, past the in-memory store that already returns 75.
    EXPECT_EQ(testutil::RawDb(dir.db()).ValueOf("CameraFov"), "<none>");  // no setter flushes
    EXPECT_TRUE(P::SavePrefs());
    // The raw text shows the stored form: a float keeps its decimal point, and a switch set to
    // true is stored as 1.
    EXPECT_EQ(testutil::RawDb(dir.db()).ValueOf("CameraFov"), "75.0");
    EXPECT_EQ(testutil::RawDb(dir.db()).ValueOf("LevelSequence"), "2,2");
    EXPECT_EQ(testutil::RawDb(dir.db()).ValueOf("Obstacles"), "1");
  }
  // A second store on the same directory can know these values only from what SavePrefs wrote.
  engine::ScopedPrefStore reopened(engine::PrefStore::Open(dir.path()));
  EXPECT_EQ(P::CameraFov, 75.f);
  EXPECT_EQ(P::MenuFirstTime, 1);
  EXPECT_TRUE(P::Obstacles);
  EXPECT_FALSE(P::LineGuardToggle);
  EXPECT_TRUE(P::PlayerProgress == R"({"coins":5})");
}

TEST(PreferenceHandlerTest, SwitchesAreTrueOnlyForAStoredOne) {
  // LineGuardToggle is true by default, so a stored 2 reading as false shows that another integer
  // counts as off and does not fall back to the default.
  for (auto [stored, expect] : {std::pair{1, true}, {2, false}, {0, false}}) {
    P::SetInt("IsCameraOrtho", stored);
    P::SetInt("LineGuardToggle", stored);
    EXPECT_EQ(P::IsCameraOrtho.Get(), expect) << stored;
    EXPECT_EQ(P::LineGuardToggle.Get(), expect) << stored;
  }
  P::SetString("LineGuardToggle", "1");  // another type reads as the default
  EXPECT_TRUE(P::LineGuardToggle);
}

// A hand-edited or damaged store must not reach the game as a speed of zero or NaN, and what it
// holds is not lost by reading it: only a new value replaces it.
TEST(PreferenceHandlerTest, AStoredNumberOutsideItsRangeReadsAsTheDefaultAndIsKeptUntilANewValueIsSet) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  for (const FloatPreference* p : {&P::BotSpeed, &P::PlayerSpeed, &P::CameraFOV, &P::SoundVolume})
    for (float stored : {0.f, -4.f, 1e-40f, 1e30f, -1e30f, inf, -inf, nan}) {
      if (p == &P::SoundVolume && stored >= 0.f && stored <= 1.f) continue;  // a quiet sound is a volume
      SCOPED_TRACE(std::string(p->key) + " = " + std::to_string(stored));
      engine::ScopedPrefStore fresh;
      // Writes through the raw store, because the preference's own setter would bring the number
      // into range first.
      engine::Prefs::Store().SetFloat(p->key, stored);  // as a hand-edited file holds it
      engine::LogCapture log;
      EXPECT_EQ(p->Get(), p->defaultValue);
      // The second read returns the default again but adds no second log entry.
      EXPECT_EQ(p->Get(), p->defaultValue);
      EXPECT_EQ(log.Count(p->key), 1u);
      EXPECT_TRUE(log.Contains("the default", engine::LogLevel::Warning));
      const float kept = engine::Prefs::Store().GetFloat(p->key);
      // NaN is not equal to itself, so it needs a test of its own.
      EXPECT_TRUE(std::isnan(stored) ? std::isnan(kept) : kept == stored) << "still stored: " << kept;
      // The midpoint is sure to be in range; for BotSpeed, which runs from 1 to 20, it is 10.5.
      const float chosen = (p->min + p->max) / 2;
      p->Set(chosen);
      EXPECT_EQ(engine::Prefs::Store().GetFloat(p->key), chosen);
      EXPECT_EQ(p->Get(), chosen);
    }
  // The same rule for integers. 1 << 30 is 1073741824, a valid int that is still far above what
  // the preference accepts.
  for (auto [p, stored] : {std::pair{&P::EnemySpeed, -1}, {&P::EnemySpeed, 1 << 30}, {&PrefKeys::Booster, 0},
                           {&P::MenuFirstTime, 7}, {&P::AdsDelay, -30}}) {
    SCOPED_TRACE(std::string(p->key) + " = " + std::to_string(stored));
    engine::ScopedPrefStore fresh;
    engine::Prefs::Store().SetInt(p->key, stored);
    engine::LogCapture log;
    EXPECT_EQ(p->Get(), p->defaultValue);
    EXPECT_EQ(p->Get(), p->defaultValue);
    EXPECT_EQ(log.Count(p->key), 1u);
    EXPECT_EQ(engine::Prefs::Store().GetInt(p->key), stored) << "still stored";
  }
  // The same bad value stored again after a good one is reported again.
  {
    engine::ScopedPrefStore fresh;
    engine::LogCapture log;
    for (int round = 0; round < 2; ++round) {
      // Round two stores the same -45 again. Setting a good value in between must re-arm the
      // report, which is why two entries are expected rather than one.
      engine::Prefs::Store().SetInt("AdsDelay", -45);
      EXPECT_EQ(P::AdsDelay.Get(), P::AdsDelay.defaultValue);
      P::AdsDelay = P::AdsDelay.defaultValue;
    }
    EXPECT_EQ(log.Count("AdsDelay"), 2u);
  }
  // The ends of a range are values like any other.
  engine::LogCapture log;
  // Both ends are inclusive: they read back unchanged and log nothing.
  for (float edge : {P::BotSpeed.min, P::BotSpeed.max}) {
    engine::Prefs::Store().SetFloat("BotSpeed", edge);
    EXPECT_EQ(P::BotSpeed.Get(), edge);
  }
  EXPECT_TRUE(log.lines().empty());
}

TEST(PreferenceHandlerTest, SettersKeepNumbersInsideTheirRangeAndEveryDefaultLiesInside) {
  // Numbers outside the range go to the nearer end, so 0 becomes 1 and 1e30 becomes 20. NaN has no
  // nearer end and becomes the default, 4.
  for (auto [written, read] : {std::pair{0.f, 1.f}, {-3.f, 1.f}, {1e30f, 20.f}, {NAN, 4.f}, {7.5f, 7.5f}}) {
    P::BotSpeed = written;
    EXPECT_EQ(engine::Prefs::Store().GetFloat("BotSpeed"), read) << written;
  }
  PrefKeys::CoolDown = -1;
  // Held at the lower end, 0, and not replaced by the default of 5.
  EXPECT_EQ(engine::Prefs::Store().GetInt("CoolDown"), 0);
  for (auto* p : {&P::SoundVolume, &P::XClampXAxis, &P::XClampYAxis, &P::ZClampXAxis, &P::ZClampYAxis,
                  &P::CameraOrthoHeight, &P::CameraXPos, &P::CameraYPos, &P::CameraZPos, &P::CameraXRot,
                  &P::CameraYRot, &P::CameraZRot, &P::CameraFov, &P::ProjectileAngle, &P::ProjectilePos, &P::CameraFOV,
                  &P::ScaryChildScale, &P::PlayerSpeed, &P::BotSpeed, &P::CameraAdjustmentY, &P::CameraAdjustmentZ})
    EXPECT_TRUE(p->Accepts(p->defaultValue)) << p->key;
  // A default outside its own range would break the fallback, since a rejected value would be
  // replaced by another one that is not accepted.
  for (auto* p : {&P::NoAds, &P::PowerupTutorial, &P::DailyGiftTutorial, &P::DirectlyInGameplay, &P::MenuFirstTime,
                  &P::AdsDelay, &P::CurrentSoundIndex, &P::EnemySpeed, &PrefKeys::Booster, &PrefKeys::CoolDown,
                  &PrefKeys::DumbAICount, &PrefKeys::AvgAICount, &PrefKeys::IntelliAICount})
    EXPECT_TRUE(p->Accepts(p->defaultValue)) << p->key;
}

// The two settings are applied independently, so one malformed value does not block the other, but
// the result is true only when both were usable.
TEST(PreferenceHandlerTest, RemoteConfigurationSetsAdsDelayAndCameraMode) {
  using Remote = std::map<std::string, std::string>;
  struct Case {
    const char* what;
    Remote remote;
    bool orthoBefore;  // what an earlier delivery left
    int adsDelay;
    bool ortho;
    bool applied;
    // Null means the delivery must log nothing at all.
    const char* logged;
  };
  // A missing key and a malformed value differ. With the camera orthographic before, a missing
  // "IsCameraOrtho" turns it off, while "yes" leaves it on. Likewise a missing "AdsDelay" gives
  // the remote default of 20, while "30s" keeps the stored setting's 30.
  std::vector<Case> cases = {
      {"nothing delivered: remote defaults", {}, true, 20, false, true, nullptr},
      {"both delivered", {{"AdsDelay", "45"}, {"IsCameraOrtho", "1"}}, false, 45, true, true, nullptr},
      {"only 1 means orthographic", {{"AdsDelay", " 5 "}, {"IsCameraOrtho", "2"}}, true, 5, false, true, nullptr},
      {"a delay below zero is held at zero", {{"AdsDelay", "-5"}}, true, 0, false, true, nullptr},
      {"bad delay keeps the old one, the camera still applies", {{"AdsDelay", "30s"}, {"IsCameraOrtho", "1"}}, false,
       30, true, false, "\"AdsDelay\" is not a decimal integer: \"30s\""},
      {"bad camera value keeps the old one", {{"AdsDelay", "12"}, {"IsCameraOrtho", "yes"}}, true, 12, true, false,
       "\"IsCameraOrtho\" is not a decimal integer"},
      {"out of range", {{"AdsDelay", "99999999999"}}, true, 30, false, false, "AdsDelay stays 30"},
      {"decimal point", {{"AdsDelay", "1.5"}, {"IsCameraOrtho", ""}}, true, 30, true, false, "AdsDelay stays 30"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new store per case brings AdsDelay back to 30, so "stays 30" does not depend on the case
    // before.
    engine::ScopedPrefStore fresh;
    P::IsCameraOrtho = c.orthoBefore;
    EXPECT_EQ(P::AdsDelay, 30);  // before any remote configuration
    engine::LogCapture log;
    // Returns nullopt for a key that was not delivered, which keeps it distinct from a key
    // delivered with empty text.
    bool applied = P::ApplyRemoteConfig([&](const std::string& key) -> std::optional<std::string> {
      auto it = c.remote.find(key);
      return it == c.remote.end() ? std::nullopt : std::optional(it->second);
    });
    EXPECT_EQ(applied, c.applied);
    EXPECT_EQ(P::AdsDelay, c.adsDelay);
    EXPECT_EQ(P::IsCameraOrtho, c.ortho);
    if (c.logged) EXPECT_TRUE(log.Contains(c.logged, engine::LogLevel::Error)) << log.lines().size();
    else EXPECT_TRUE(log.lines().empty());
  }
}

TEST(PreferenceHandlerTest, DecimalIntegersOnly) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  // Blanks around the number and a leading sign are accepted, blanks inside it are not. 2147483648
  // is one above INT_MAX and must be refused rather than wrapped, and digits outside ASCII do not
  // count.
  for (auto c : {Case{"0", 0}, Case{"+7", 7}, Case{"\t-2147483648\n", INT_MIN}, Case{"2147483647", INT_MAX},
                 Case{"2147483648", std::nullopt}, Case{"", std::nullopt}, Case{"-", std::nullopt},
                 Case{"0x10", std::nullopt}, Case{"1e3", std::nullopt}, Case{"1 2", std::nullopt},
                 Case{"٣", std::nullopt}})
    EXPECT_EQ(P::ParseDecimalInt(c.text), c.value) << c.text;
}

}  // namespace
