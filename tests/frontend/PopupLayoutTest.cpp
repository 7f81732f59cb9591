// Popups laid out at a desktop's and a phone's size: nothing of a popup sits over the top bar of
// the screen behind (or that screen steps aside) or over another part of itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/storage/Prefs.h"
#include "engine/core/Assets.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "frontend/PopupsManager.h"
#include "match/PauseHandler.h"
#include "preferences/PreferenceHandler.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/Popups.h"
#include "services/ServicesFixture.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60.f;

struct Box2 {
  Vec2 min, max;
};
// The box is scaled about its centre: 10 to 30 with grow 1.5 becomes 5 to 35. A null transform, or
// one without a rect, gives an empty box at the origin, which Inside accepts, so a part that must
// exist needs its own check.
Box2 Bounds(Transform* t, float grow = 1) {
  Box2 b{Vec2(0), Vec2(0)};
  if (auto* r = t ? ui::GetRect(&t->gameObject()) : nullptr) r->ScreenBounds(b.min, b.max);
  Vec2 c = (b.min + b.max) * 0.5f, h = (b.max - b.min) * 0.5f * grow;
  return {c - h, c + h};
}
// The comparisons are strict, so boxes that only share an edge, such as 0 to 10 and 10 to 20,
// don't overlap.
bool Overlap(const Box2& a, const Box2& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}
// Half a unit of slack on each side absorbs rounding in the layout: on a width of 844, an edge at
// 844.5 still passes.
bool Inside(const Box2& a, Vec2 screen) {
  return a.min.x >= -0.5f && a.min.y >= -0.5f && a.max.x <= screen.x + 0.5f && a.max.y <= screen.y + 0.5f;
}

class PopupLayoutTest : public testutil::ServicesTest, public ::testing::WithParamInterface<Vec2> {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    scenes::EnsurePlatformSystems(rt);
    scenes::RegisterFrontEndScenes(rt);
    scenes::RegisterPopupTemplates();
    // The size is set before the menu loads, so the menu and the popups are laid out for it from
    // the start.
    rt.GetSystem<ui::UiSystem>()->SetScreenSize(GetParam());
    rt.scenes().LoadSceneNow("MainMenu");
    rt.RunFrames(2, kDt);
    menu = rt.Find("MainMenu");
    ASSERT_NE(menu, nullptr);
  }
  // Builds the popup straight from its template under the popup canvas, without going through
  // ShowPopup. With no manager or canvas it gets no parent.
  GameObject* Open(const char* path) {
    ui::Canvas* canvas = PopupsManager::Instance ? PopupsManager::Instance->canvas.get() : nullptr;
    GameObject* popup = Templates::Instantiate(path, canvas ? &canvas->transform() : nullptr);
    rt.RunFrames(40, kDt);  // past the opening animations
    return popup;
  }
  GameObject* menu = nullptr;
  ScopedPrefStore prefs;
};

TEST_P(PopupLayoutTest, PopupsStayClearOfTheTopBarAndOfThemselves) {
  const Vec2 screen = GetParam();
  PreferenceHandler::MenuFirstTime = 1;  // a player past the first match: back and skip show too
  // This one goes through ShowPopup, because the checks below also cover how the menu behind it
  // reacts.
  GameObject* abilities = PopupsManager::Instance->ShowPopup(PopupName::Abilities);
  ASSERT_NE(abilities, nullptr);
  rt.RunFrames(40, kDt);
  for (const char* part : {"Content/Title", "Content/Back", "Content/Cards", "Content/LooseIt"}) {
    Transform* t = abilities->transform().Find(part);
    // A hidden part would make the box checks meaningless, so each one must exist and be active
    // first.
    ASSERT_TRUE(t && t->gameObject().activeInHierarchy()) << part;
    Box2 b = Bounds(t);
    EXPECT_TRUE(Inside(b, screen)) << part << " leaves the screen";
    for (const char* pill : {"Currency/Coins", "Currency/Gems"})
      EXPECT_FALSE(Overlap(b, Bounds(abilities->transform().Find(pill)))) << part << " lies over " << pill;
  }
  auto* menuLook = menu->GetComponent<ui::CanvasGroup>();
  ASSERT_NE(menuLook, nullptr);
  EXPECT_EQ(menuLook->alpha, 0.f) << "the menu shows through around the cards";
  // The menu stays active at alpha 0, so it must also stop blocking raycasts or it would catch
  // presses unseen.
  EXPECT_FALSE(menuLook->blocksRaycasts);
  rt.Destroy(abilities);
  // The menu's look is restored in the frame after the destroy call, not within it.
  rt.RunFrames(1, kDt);
  EXPECT_EQ(menuLook->alpha, 1.f) << "the menu comes back when the popup goes";
  EXPECT_TRUE(menuLook->blocksRaycasts);

  GameObject* info = Open(scenes::popup_paths::IceInfoGraphic);
  ASSERT_NE(info, nullptr);
  Transform* glow = info->transform().Find("Safe/Card/Glow");
  Transform* body = info->transform().Find("Safe/Card/Body");
  ASSERT_TRUE(glow && body);
  // The glow at the top of its pulse.
  const float pulse = 1.08f / std::max(glow->localScale().x, 0.01f);
  // The bounds hold the glow at its present scale, so they are grown by 1.08 / scale to reach the
  // peak: at scale 0.9 that is 1.2 times. The floor of 0.01 prevents a division by zero.
  EXPECT_FALSE(Overlap(Bounds(glow, pulse), Bounds(body))) << "the glow reaches the text";
  EXPECT_FALSE(Overlap(Bounds(info->transform().Find("Safe/Card/Title")), Bounds(glow, pulse)));
  EXPECT_TRUE(Inside(Bounds(info->transform().Find("Safe/Card")), screen)) << "the card leaves the screen";
  rt.Destroy(info);

  GameObject* pause = Open(scenes::popup_paths::Pause);
  ASSERT_NE(pause, nullptr);
  Transform* card = pause->transform().Find("Safe");
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->gameObject().activeInHierarchy());
  pause->GetComponent<PauseHandler>()->ShowConfirmPopUp();
  rt.RunFrames(2, kDt);
  EXPECT_FALSE(card->gameObject().activeInHierarchy()) << "\"PAUSED\" still shows around the question";
  EXPECT_TRUE(Inside(Bounds(pause->transform().Find("Confirmation/Safe/Card")), screen));
  // The confirmation is switched off directly, without calling PauseHandler, and the card must
  // come back all the same.
  pause->transform().Find("Confirmation")->gameObject().SetActive(false);  // STAY
  EXPECT_TRUE(card->gameObject().activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(DesktopAndPhone, PopupLayoutTest, ::testing::Values(Vec2(1280, 720), Vec2(844, 390)),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the sizes are cut to whole numbers and joined as
                           // "1280x720".
                           return std::to_string(int(info.param.x)) + "x" + std::to_string(int(info.param.y));
                         });

}  // namespace
