/*
 * Checks the frame loop's pacing and the player's frame rate and text size choices. The pacer
 * tests run on a fake clock, so the measured gaps are repeatable and cost no real waiting. The
 * preference tests use a scoped store: a choice sets a static value at once and writes the store,
 * and ApplyStored carries the stored choice back into the static on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "engine/window/FramePacer.h"
#include "frontend/FrameRateCap.h"
#include "frontend/TextSizeSetting.h"
#include "engine/ui/TextScale.h"

using namespace engine;

namespace {

// A loop on a clock of its own: every frame costs `work`, every sleep oversleeps by `late`.
struct FakeLoop {
  double t = 0, late = 0;
  int sleeps = 0;
  // Both callbacks capture this, so a FakeLoop must not be copied: the copy's pacer would still
  // drive the first loop's clock.
  FramePacer pacer{[this] { return t; }, [this](double s) {
                     ++sleeps;
                     t += s + late;
                   }};
  // The gaps between frame starts over `frames` frames.
  std::vector<double> Run(int fps, int frames, double work, int hitchAt = -1, double hitch = 0) {
    std::vector<double> gaps;
    for (int i = 0; i < frames; ++i) {
      double dt = pacer.Wait(fps);
      // The first Wait has no earlier frame to measure from, so 301 frames give 300 gaps.
      if (i > 0) gaps.push_back(dt);
      t += work + (i == hitchAt ? hitch : 0);
    }
    return gaps;
  }
};

double Mean(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return v.empty() ? 0 : s / double(v.size());
}

TEST(FramePacer, HoldsItsRateAndNeitherDriftsNorRushes) {
  {
    FakeLoop loop;
    // A frame at 30 fps is 33.3 ms; sleeping 0.4 ms late each time, uncorrected, would make it
    // 33.7 ms, about 29.6 fps, outside the 0.1 allowed.
    loop.late = 0.0004;  // a sleep always overshoots a little
    auto gaps = loop.Run(30, 301, 0.005);
    EXPECT_NEAR(1.0 / Mean(gaps), 30.0, 0.1) << "the overshoot comes off the next frame, so 30 holds";
  }
  {
    FakeLoop loop;
    auto gaps = loop.Run(30, 100, 0.050);
    EXPECT_NEAR(Mean(gaps), 0.050, 1e-9) << "frames slower than the rate run back to back";
    EXPECT_EQ(loop.sleeps, 0);
  }
  {
    FakeLoop loop;
    auto gaps = loop.Run(60, 120, 0.002, 50, 0.3);
    // The hitch follows frame 50 and lands in gaps[50]; the search starts at gaps[52], past the
    // recovery. A loop racing to catch up would show gaps near the 2 ms of work, far under the 15
    // ms limit.
    double shortest = *std::min_element(gaps.begin() + 52, gaps.end());
    EXPECT_GT(shortest, 0.9 / 60) << "after a long hitch the loop starts afresh instead of racing";
  }
  {
    FakeLoop loop;
    loop.Run(0, 50, 0.001);
    EXPECT_EQ(loop.sleeps, 0) << "no limit, no waiting";
  }
}

struct DisplayPrefs : ::testing::Test {
  ScopedPrefStore prefs;
  ~DisplayPrefs() override {
    FramePacer::playerLimit = 0;
    ui::TextScale::Set(ui::TextScale::kNormal);
  }
};

TEST_F(DisplayPrefs, AChoiceActsAtOnceAndIsStored) {
  EXPECT_EQ(FrameRateCap::Current(), FrameRateChoice::Fps60) << "a fresh profile runs at 60";
  EXPECT_EQ(TextSizeSetting::Current(), TextSizeChoice::Normal);
  FrameRateCap::Choose(FrameRateChoice::Fps30);
  EXPECT_EQ(FramePacer::playerLimit, 30);
  EXPECT_EQ(FramePacer::Effective(60), 30) << "the player's limit wins over the game's target";
  // The fallback of -1 tells a missing key from a stored 0, which is how Display is saved.
  EXPECT_EQ(prefs.store().GetInt("FrameRateCap", -1), 30);
  FramePacer::displayRate = 75;
  FrameRateCap::Choose(FrameRateChoice::Display);
  EXPECT_EQ(FramePacer::playerLimit, 75);
  EXPECT_EQ(prefs.store().GetInt("FrameRateCap", -1), 0);
  FramePacer::displayRate = 0;
  EXPECT_EQ(FrameRateCap::FramesPerSecond(FrameRateChoice::Display), 60) << "an unknown display runs at 60";
  TextSizeSetting::Choose(TextSizeChoice::Large);
  EXPECT_EQ(ui::TextScale::Get(), ui::TextScale::kLarge);
  EXPECT_EQ(prefs.store().GetInt("TextSize", -1), 1);
  // The next run starts with them.
  FramePacer::playerLimit = 0;
  ui::TextScale::Set(1);
  FrameRateCap::ApplyStored();
  TextSizeSetting::ApplyStored();
  // The store holds 0 for Display and displayRate is 0 by now, so the limit becomes 60, not the 0
  // that means no limit.
  EXPECT_EQ(FramePacer::playerLimit, 60);
  EXPECT_EQ(ui::TextScale::Get(), ui::TextScale::kLarge);
}

// A value nobody could have chosen reads as the default, is named once, and stays in the store.
TEST_F(DisplayPrefs, ABadStoredValueGivesTheDefaultALineAndLosesNothing) {
  struct Case {
    const ChoicePreference& pref;
    PrefStore::Value stored;
    const char* named;
  } cases[] = {
      {FrameRateCap::Preference, 45, "holds 45"},
      {FrameRateCap::Preference, std::string("fast"), "the text \"fast\""},
      {FrameRateCap::Preference, 30.f, "the number 30"},
      {TextSizeSetting::Preference, 7, "holds 7"},
      {TextSizeSetting::Preference, -1, "holds -1"},
  };
  for (const Case& c : cases) {
    // The setter follows the held type because the type is part of the case: 30 is a valid choice
    // as an int but not as a float.
    std::visit([&](auto v) {
      if constexpr (std::is_same_v<decltype(v), int>) prefs.store().SetInt(c.pref.key, v);
      else if constexpr (std::is_same_v<decltype(v), float>) prefs.store().SetFloat(c.pref.key, v);
      else prefs.store().SetString(c.pref.key, v);
    }, c.stored);
    LogCapture log;
    EXPECT_EQ(c.pref.Get(), c.pref.defaultValue) << c.named;
    EXPECT_EQ(c.pref.Get(), c.pref.defaultValue) << c.named;
    EXPECT_EQ(log.Count(c.pref.key), 1u) << "named once: " << c.named;
    EXPECT_TRUE(log.Contains(c.named, LogLevel::Warning)) << c.named;
    const PrefStore::Value* kept = prefs.store().Find(c.pref.key);
    ASSERT_NE(kept, nullptr) << c.named;
    EXPECT_EQ(*kept, c.stored) << "the stored value is kept: " << c.named;
  }
  EXPECT_FALSE(FrameRateCap::Preference.Set(45)) << "nothing but a choice is written";
  EXPECT_TRUE(FrameRateCap::Preference.Set(30));
  // The loop left the float 30 under this key, which reads as the default, so Fps30 here shows
  // that Set replaced it.
  EXPECT_EQ(FrameRateCap::Current(), FrameRateChoice::Fps30);
}

}  // namespace
