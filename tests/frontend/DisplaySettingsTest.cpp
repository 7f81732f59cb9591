/*
 * Opens the settings popup from the main menu, invokes its buttons by object name and checks the
 * frame limit, the text scale and which segments are lit. The limit and the scale are static state
 * that outlives a Runtime, so the fixture puts them back after each test. Each test declares its
 * pref store before its Runtime, so the store is also destroyed after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/TextScale.h"
#include "engine/ui/Ui.h"
#include "engine/window/FramePacer.h"
#include "frontend/DisplaySettingsHandler.h"
#include "frontend/PopupsManager.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/Popups.h"
#include "tests/storage/TempDir.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60.f;

// Depth first, parent before children: when a name occurs twice, the first in child order wins.
GameObject* Find(GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (size_t i = 0; i < root.transform().childCount(); ++i)
    if (GameObject* hit = Find(root.transform().GetChild(i)->gameObject(), name)) return hit;
  return nullptr;
}

// Invokes onClick directly, so no pointer input or interactable check is involved. A failed ASSERT
// leaves this helper, not the calling test.
void Press(GameObject& root, const std::string& name) {
  GameObject* go = Find(root, name);
  ASSERT_NE(go, nullptr) << name;
  auto* b = go->GetComponent<ui::Button>();
  ASSERT_NE(b, nullptr) << name;
  b->onClick.Invoke();
}

GameObject* OpenSettings(Runtime& rt) {
  scenes::EnsurePlatformSystems(rt);
  scenes::RegisterFrontEndScenes(rt);
  scenes::RegisterPopupTemplates();
  rt.scenes().LoadSceneNow("MainMenu");
  rt.RunFrames(2, kDt);
  GameObject* popup = PopupsManager::Instance ? PopupsManager::Instance->ShowPopup(PopupName::Settings) : nullptr;
  // 30 frames at 1/60 s give the popup half a second. It may still be null here, so callers assert
  // on it.
  rt.RunFrames(30, kDt);  // past the pop-in
  return popup;
}

// A missing handler, segment or image counts as not lit.
bool Lit(GameObject& root, const std::string& segment) {
  auto* h = root.GetComponentInChildren<DisplaySettingsHandler>();
  auto* img = Find(root, segment) ? Find(root, segment)->GetComponent<ui::Image>() : nullptr;
  return h && img && img->color == h->chosenColor;
}

struct DisplaySettingsTest : ::testing::Test {
  // Runs even when an ASSERT ends the test early, so the next test starts from the defaults.
  ~DisplaySettingsTest() override {
    FramePacer::playerLimit = 0;
    ui::TextScale::Set(ui::TextScale::kNormal);
  }
};

// The segments act on the next frame, the chosen one is lit, and a later run starts with them.
TEST_F(DisplaySettingsTest, ChoicesActAtOnceAndHoldAcrossARestart) {
  testutil::TempDir dir;
  {
    ScopedPrefStore store(PrefStore::Open(dir.path()));
    Runtime rt;
    GameObject* popup = OpenSettings(rt);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Lit(*popup, "FrameRate60")) << "a fresh profile runs at 60";
    EXPECT_TRUE(Lit(*popup, "TextSizeNORMAL"));
    Press(*popup, "FrameRate30");
    Press(*popup, "TextSizeLARGE");
    EXPECT_EQ(FramePacer::playerLimit, 30);
    EXPECT_EQ(ui::TextScale::Get(), ui::TextScale::kLarge);
    EXPECT_TRUE(Lit(*popup, "FrameRate30"));
    EXPECT_FALSE(Lit(*popup, "FrameRate60"));
    EXPECT_TRUE(Lit(*popup, "TextSizeLARGE"));
    auto* note = Find(*popup, "FrameRateNote")->GetComponent<ui::Text>();
    EXPECT_NE(note->text.find("Battery saver"), std::string::npos) << note->text;
  }
  // Without this reset the second run could find 30 and large still in memory, and would prove
  // nothing about the store.
  FramePacer::playerLimit = 0;
  ui::TextScale::Set(1);
  {
    ScopedPrefStore store(PrefStore::Open(dir.path()));
    Runtime rt;
    GameObject* popup = OpenSettings(rt);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Lit(*popup, "FrameRate30")) << "stored across the restart";
    EXPECT_TRUE(Lit(*popup, "TextSizeLARGE"));
  }
}

// Every text of the popup, drawn large, fits its own box or is no larger than it was drawn at
// the normal size; and the roomy ones do grow.
TEST_F(DisplaySettingsTest, LargeTextFitsEveryBoxOfThePopup) {
  ScopedPrefStore store;
  Runtime rt;
  GameObject* popup = OpenSettings(rt);
  ASSERT_NE(popup, nullptr);
  std::vector<ui::Text*> texts = popup->GetComponentsInChildren<ui::Text>();
  ASSERT_GT(texts.size(), 10u);
  std::vector<Vec2> normal;
  // Measured before the scale changes; normal[i] belongs to texts[i].
  for (auto* t : texts) normal.push_back(t->DrawnSize());
  ui::TextScale::Set(ui::TextScale::kLarge);
  int grew = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    ui::Text* t = texts[i];
    if (t->text.empty()) continue;
    float px = 0;
    Vec2 s = t->DrawnSize(&px);
    const ui::UiRect& r = t->rectTransform()->rect();
    bool fits = s.x <= r.width + 0.5f && s.y <= r.height + 0.5f;
    // A text 100 wide in a box of 90 fails the fit, but passes here while it stays within 100.5.
    bool noWorse = s.x <= normal[i].x + 0.5f && s.y <= normal[i].y + 0.5f;
    EXPECT_TRUE(fits || noWorse) << t->gameObject().name() << " '" << t->text << "': " << s.x << "x" << s.y
                                 << " in " << r.width << "x" << r.height;
    EXPECT_GE(px, t->fontSize - 0.01f) << t->text << ": never smaller than authored";
    // Adds one when the drawn size is over 10% above the authored one: for 20, anything past 22.
    grew += px > t->fontSize * 1.1f;
  }
  EXPECT_GT(grew, 5) << "large text is larger";
}

}  // namespace
