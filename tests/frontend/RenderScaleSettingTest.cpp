/*
 * Checks how the game picks the size it renders at, from frame times up to the button a player
 * presses. The probe tests feed invented frame times by hand, so they need no clock or GPU. The
 * preference tests share a fixture with its own store and follow the value from override, stored
 * choice and stored measurement to the scale in effect. The last test loads the menu and drives
 * the same preferences through the settings popup.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "frontend/DisplaySettingsHandler.h"
#include "frontend/PopupsManager.h"
#include "frontend/RenderScaleSetting.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/Popups.h"

using namespace engine;

namespace {

// Frame times a device could show, full size and at the probe's second scale.
TEST(RenderScaleProbe, PicksTheLargestScaleThatFitsTheBudget) {
  // The expected sizes agree with a cost made of a fixed part and a part that grows with the pixel
  // count. With 26 ms at 100% and 17.5 ms at 70%, the 8.5 ms saved belong to 51% of the pixels, so
  // the full pixel part is about 16.7 ms and the fixed part 9.3. At 60% that gives 9.3 + 0.36 *
  // 16.7 = 15.3 ms, inside a 16.7 ms frame, while 70% is over.
  struct Case {
    double fullMs, secondMs;
    int expected;
    const char* what;
  } cases[] = {
      {12, 9, 100, "fast enough at full size"},
      {16.5, 14, 100, "just inside a 60 fps frame"},
      {17.6, 12.6, 85, "mostly per-pixel cost: a small step is enough"},
      {22, 15.2, 70, "two steps"},
      {26, 17.5, 60, "60 fits where 70 does not"},
      {45, 34, 50, "a large fixed cost: as small as the settings go, which still holds 30 fps"},
      {58, 50, 40, "under 30 fps even at 50: smaller still"},
      {30, 31, 50, "noise (slower when smaller) and too slow at the second scale"},
      {19.8, 17, 60, "the fit finds 60 when the measured 70 is over: not straight to the smallest"},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderScaleProbe::Choose(c.fullMs, c.secondMs), c.expected) << c.what;
}

TEST(RenderScaleProbe, WarmsUpSkipsTheCountdownSamplesAndSettlesOnce) {
  auto run = [](RenderScaleProbe& p, int frames, double ms) {
    int settled = 0;
    for (int i = 0; i < frames; ++i) settled += p.Feed(ms);
    return settled;
  };
  // The countdown is a span of time, not a number of frames, so slower frames need fewer of them;
  // a part frame rounds up.
  auto countdown = [](double ms) { return int(std::ceil(RenderScaleProbe::kCountdownMs / ms)); };
  const int stage = RenderScaleProbe::kWarmupFrames + RenderScaleProbe::kSampleFrames;
  {
    RenderScaleProbe fast;
    EXPECT_EQ(run(fast, stage + countdown(10) - 1, 10), 0);
    EXPECT_FALSE(fast.done());
    EXPECT_EQ(run(fast, 1, 10), 1);
    EXPECT_EQ(fast.result(), 100);
    EXPECT_EQ(run(fast, 500, 40), 0) << "settled once; later frames change nothing";
    EXPECT_EQ(fast.result(), 100);
  }
  {
    RenderScaleProbe slow;
    // Warm-up frames (a scene loading, shaders compiling) are not counted, nor the countdown's
    // quick ones: counted, they would pass the full size.
    EXPECT_EQ(run(slow, RenderScaleProbe::kWarmupFrames, 500), 0);
    EXPECT_EQ(run(slow, countdown(8), 8), 0);
    EXPECT_EQ(run(slow, RenderScaleProbe::kSampleFrames, 24), 0);
    EXPECT_FALSE(slow.done());
    EXPECT_FLOAT_EQ(slow.scale(), RenderScaleProbe::kSecondPercent / 100.f) << "measures a second scale";
    // The second scale only warms up; a few hitches inside the sample do not move the median.
    for (int i = 0; i < stage; ++i) slow.Feed(i % 20 == 0 ? 200 : 16.5);
    EXPECT_TRUE(slow.done());
    // 24 ms at full size and a median of 16.5 at the second scale: 70% just fits a 16.7 ms frame,
    // and 85% would not.
    EXPECT_EQ(slow.result(), 70);
  }
  {
    RenderScaleProbe p;
    // Stops five frames before the end, so samples kept across Restart would settle the probe
    // early and with the slow 40 ms times.
    run(p, stage + countdown(40) - 5, 40);
    p.Restart();  // another screen came up: what was sampled is not of the match
    EXPECT_EQ(run(p, stage + countdown(10) - 1, 10), 0);
    EXPECT_EQ(run(p, 1, 10), 1);
    EXPECT_EQ(p.result(), 100);
  }
}

struct RenderScalePrefs : ::testing::Test {
  ScopedPrefStore prefs;
  // The override is static and no part of the preference store, so a fresh store does not remove
  // it; cleared here, it cannot leak into the next test.
  ~RenderScalePrefs() override { RenderScaleSetting::ClearOverride(); }
};

TEST_F(RenderScalePrefs, TheCommandLineThenTheChoiceThenTheMeasurementDecide) {
  EXPECT_EQ(RenderScaleSetting::Current(), RenderScaleChoice::Auto);
  EXPECT_FLOAT_EQ(RenderScaleSetting::Effective(), 1.f) << "not measured yet: full size";
  RenderScaleSetting::Measured.Set(60);
  EXPECT_FLOAT_EQ(RenderScaleSetting::Effective(), 0.6f);
  EXPECT_NE(RenderScaleSetting::Note(RenderScaleChoice::Auto).find("60%"), std::string::npos);
  RenderScaleSetting::Choose(RenderScaleChoice::High);
  EXPECT_EQ(prefs.store().GetInt("RenderScale", -1), 85);
  EXPECT_FLOAT_EQ(RenderScaleSetting::Effective(), 0.85f) << "an explicit choice wins over the measurement";
  RenderScaleSetting::Override(0.4f);
  EXPECT_FLOAT_EQ(RenderScaleSetting::Effective(), 0.4f) << "the command line wins over both";
  RenderScaleSetting::Override(0.01f);
  EXPECT_FLOAT_EQ(RenderScaleSetting::Effective(), 0.25f) << "clamped to what the renderer draws";
  RenderScaleSetting::ClearOverride();
  // The explicit choice did not overwrite the measured 60, so going back to automatic finds it
  // again.
  RenderScaleSetting::Choose(RenderScaleChoice::Auto);
  EXPECT_FLOAT_EQ(RenderScaleSetting::Effective(), 0.6f);
}

TEST_F(RenderScalePrefs, ABadStoredValueIsNamedReadsAsAutomaticAndIsKept) {
  for (const ChoicePreference* pref : {&RenderScaleSetting::Preference, &RenderScaleSetting::Measured}) {
    prefs.store().SetInt(pref->key, 33);
    LogCapture log;
    EXPECT_FLOAT_EQ(RenderScaleSetting::Effective(), 1.f) << pref->key;
    EXPECT_TRUE(log.Contains(std::string("\"") + pref->key + "\" holds 33", LogLevel::Warning)) << pref->key;
    EXPECT_EQ(prefs.store().GetInt(pref->key, -1), 33) << "kept: " << pref->key;
    prefs.store().SetInt(pref->key, 0);
  }
}

// Depth first, parent before children: the first match wins, and nullptr means no object in the
// tree has the name.
GameObject* Find(GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (size_t i = 0; i < root.transform().childCount(); ++i)
    if (GameObject* hit = Find(root.transform().GetChild(i)->gameObject(), name)) return hit;
  return nullptr;
}

// The settings popup's row: a press stores the choice and lights it, and the note says what it means.
TEST_F(RenderScalePrefs, TheSettingsRowChoosesAndShowsTheScale) {
  RenderScaleSetting::Measured.Set(60);
  Runtime rt;
  scenes::EnsurePlatformSystems(rt);
  scenes::RegisterFrontEndScenes(rt);
  scenes::RegisterPopupTemplates();
  rt.scenes().LoadSceneNow("MainMenu");
  rt.RunFrames(2, 1.f / 60.f);
  GameObject* popup = PopupsManager::Instance ? PopupsManager::Instance->ShowPopup(PopupName::Settings) : nullptr;
  ASSERT_NE(popup, nullptr);
  rt.RunFrames(30, 1.f / 60.f);
  auto* handler = popup->GetComponentInChildren<DisplaySettingsHandler>();
  ASSERT_NE(handler, nullptr);
  // A missing object or image counts as not lit, so a false result alone does not prove that the
  // segment is there.
  auto lit = [&](const std::string& name) {
    GameObject* go = Find(*popup, name);
    auto* img = go ? go->GetComponent<ui::Image>() : nullptr;
    return img && img->color == handler->chosenColor;
  };
  auto note = [&] { return Find(*popup, "RenderScaleNote")->GetComponent<ui::Text>()->text; };
  EXPECT_TRUE(lit("RenderScaleAUTO"));
  EXPECT_NE(note().find("60%"), std::string::npos) << note();
  GameObject* seg = Find(*popup, "RenderScale70%");
  ASSERT_NE(seg, nullptr);
  seg->GetComponent<ui::Button>()->onClick.Invoke();
  // No frame runs between the press and these checks: the click itself has to store the choice,
  // recolour the row and rewrite the note.
  EXPECT_EQ(prefs.store().GetInt("RenderScale", -1), 70);
  EXPECT_FLOAT_EQ(RenderScaleSetting::Effective(), 0.7f);
  EXPECT_TRUE(lit("RenderScale70%"));
  EXPECT_FALSE(lit("RenderScaleAUTO"));
  EXPECT_NE(note().find("70%"), std::string::npos) << note();
}

}  // namespace
