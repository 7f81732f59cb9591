#include <gtest/gtest.h>

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/TextScale.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"

using namespace engine;
using namespace engine::ui;

namespace {

struct ScaleGuard {
  explicit ScaleGuard(float s) { TextScale::Set(s); }
  ~ScaleGuard() { TextScale::Set(TextScale::kNormal); }
};

// A text whose width and height both grow in step with its size: 10 px of width per pixel of
// size and as tall as the size.
std::pair<float, float> Linear(float px) { return {px * 10, px}; }

TEST(TextScaleFit, GrowsAsFarAsTheBoxAllowsAndNeverBelowTheAuthoredSize) {
  struct Case {
    const char* what;
    float scale, authored, boxW, boxH;
    float lo, hi;  // the size it is drawn at lies in [lo, hi]
  } cases[] = {
      {"normal text is drawn as authored", 1.f, 20, 100, 10, 20, 20},
      {"room to spare: the full scale", 1.3f, 20, 1000, 100, 26, 26},
      {"a tight box: larger, but inside the box", 1.3f, 20, 250, 100, 20.01f, 250 * TextScale::kWidthRoom / 10 + 0.05f},
      {"the height limits too", 1.3f, 20, 1000, 23, 20.01f, 23.05f},
      {"already spilling when authored: stays as authored", 1.3f, 20, 100, 10, 20, 20},
  };
  for (const Case& c : cases) {
    ScaleGuard g(c.scale);
    float px = TextScale::Fit(c.authored, c.boxW, c.boxH, Linear);
    EXPECT_GE(px, c.lo) << c.what;
    EXPECT_LE(px, c.hi) << c.what;
  }
}

TEST(TextScaleFit, OutOfRangeScalesAreKeptInRange) {
  TextScale::Set(50);
  EXPECT_EQ(TextScale::Get(), TextScale::kMax);
  TextScale::Set(0);
  EXPECT_EQ(TextScale::Get(), TextScale::kMin);
  TextScale::Set(0.f / 0.f);
  EXPECT_EQ(TextScale::Get(), TextScale::kNormal);
}

struct TextFixture : ::testing::Test {
  Runtime rt;
  UiSystem* ui = rt.AddSystem<UiSystem>();
  GameObject* canvasGo = nullptr;
  TextFixture() {
    ui->SetScreenSize({1000, 600});
    canvasGo = CreateUiObject(rt, "Canvas");
    canvasGo->AddComponent<Canvas>()->scaleMode = ScaleMode::ConstantPixelSize;
  }
  ~TextFixture() override { TextScale::Set(TextScale::kNormal); }
  Text* Label(Transform* parent, Vec2 pos, Vec2 box, const char* s, float size) {
    GameObject* go = CreateUiObject(rt, s, parent ? parent : &canvasGo->transform());
    GetRect(go)->Place({0.5f, 0.5f}, pos, box);
    auto* t = go->AddComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->wrap = false;
    return t;
  }
};

TEST_F(TextFixture, LargeTextGrowsInARoomyBoxAndStaysInsideATightOne) {
  Text* roomy = Label(nullptr, {0, 150}, {900, 150}, "Roomy", 30);
  Text* tight = Label(nullptr, {0, 0}, {130, 50}, "Tight fit", 30);
  ui->Layout();
  Vec2 normalTight = tight->DrawnSize();
  TextScale::Set(TextScale::kLarge);
  float roomyPx = 0, tightPx = 0;
  roomy->DrawnSize(&roomyPx);
  Vec2 large = tight->DrawnSize(&tightPx);
  EXPECT_NEAR(roomyPx, 30 * TextScale::kLarge, 0.01f);
  EXPECT_GE(tightPx, 30.f);
  EXPECT_LE(large.x, std::max(normalTight.x, 130 * TextScale::kWidthRoom) + 0.5f) << "inside its box";
  EXPECT_LE(large.y, 50.5f);
}

// A caption whose box reaches under the button's icon grows only as far as the icon.
TEST_F(TextFixture, LargeTextStopsShortOfAnIconBesideIt) {
  GameObject* button = CreateUiObject(rt, "Button", &canvasGo->transform());
  GetRect(button)->Place({0.5f, 0.5f}, {0, 0}, {360, 130});
  GameObject* icon = CreateUiObject(rt, "Icon", &button->transform());
  GetRect(icon)->Place({0, 0.5f}, {40, 0}, {70, 70});  // x -140 .. -70 in the button
  icon->AddComponent<Image>();
  Text* caption = Label(&button->transform(), {30, 0}, {240, 110}, "PLAY", 72);  // x -90 .. 150
  ui->Layout();
  TextScale::Set(TextScale::kLarge);
  Vec2 size = caption->DrawnSize();
  // Centred on x = 30, it must end right of the icon's edge at -70.
  EXPECT_LE(30 - size.x / 2, 30.f);
  EXPECT_GE(30 - size.x / 2, -70.5f) << "the caption runs into the icon";
}

}  // namespace
