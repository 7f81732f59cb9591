/*
 * Builds a small canvas to check that the alpha helpers leave red, green and blue alone, and that
 * a point converted from one rect to another stays at the same place on screen.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "utilities/ImageExtensions.h"

using namespace engine;
using namespace engine::ui;

TEST(ImageExtensionsTest, AlphaSettersKeepTheColourAndSwitchFindsTheSameScreenPoint) {
  Runtime rt;
  auto* ui = rt.AddSystem<UiSystem>();
  ui->SetScreenSize({800, 600});
  GameObject* root = CreateUiObject(rt, "Canvas");
  root->AddComponent<Canvas>()->scaleMode = ScaleMode::ConstantPixelSize;
  GameObject* a = CreateUiObject(rt, "A", &root->transform());
  GetRect(a)->Place({0, 1}, {100, -100}, {50, 50});
  auto* img = a->AddComponent<Image>();
  img->color = {0.2f, 0.4f, 0.6f, 1};
  CustomUtilities::ImageExtensions::SetAlpha(*img, 0.25f);
  EXPECT_EQ(img->color, Color(0.2f, 0.4f, 0.6f, 0.25f));
  auto* label = a->AddComponent<Text>();
  label->color = {1, 0, 0, 1};
  CustomUtilities::TextLabelExtensions::SetOpacity(*label, 0.5f);
  EXPECT_EQ(label->color, Color(1, 0, 0, 0.5f));
  auto* group = root->AddComponent<CanvasGroup>();
  CustomUtilities::ImageExtensions::SetAlpha(*group, 0.3f);
  EXPECT_FLOAT_EQ(group->alpha, 0.3f);

  GameObject* b = CreateUiObject(rt, "B", &root->transform());
  GetRect(b)->Place({0.5f, 0.5f}, {0, 0}, {400, 300});
  // Both rects need their final places before the conversion, which depends on where they are on
  // screen.
  ui->Layout();
  // p is a position inside B measured from its centre. C is a child of B placed there, so after
  // the next layout its centre should cover A's, within a pixel.
  Vec2 p = CustomUtilities::SwitchToRectTransform(*GetRect(a), *GetRect(b));
  GameObject* c = CreateUiObject(rt, "C", &b->transform());
  GetRect(c)->Place({0.5f, 0.5f}, p, {10, 10});
  GetRect(c)->pivot = {0.5f, 0.5f};
  GetRect(b)->pivot = {0.5f, 0.5f};
  ui->Layout();
  Vec2 want = GetRect(a)->ScreenCenter(), got = GetRect(c)->ScreenCenter();
  EXPECT_NEAR(got.x, want.x, 1.f);
  EXPECT_NEAR(got.y, want.y, 1.f);
}
