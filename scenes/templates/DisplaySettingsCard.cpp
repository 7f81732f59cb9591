/*
 * Builds a settings card in code and leaves its behaviour to a DisplaySettingsHandler placed on
 * the card itself. Three rows of buttons are laid out, and each button is paired with a segment
 * record in the handler, which later colours its face. A tap goes from the button's listener to
 * the matching Choose method. The handler also receives the two note labels, which start empty.
 */
#include "scenes/templates/DisplaySettingsCard.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "frontend/DisplaySettingsHandler.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;

namespace {
using ui_build::palette::kPanel;
const Color kMuted{0.7f, 0.75f, 0.85f, 1};
constexpr Vec2 kCard{520, 640};

// The box is 440 wide and centred, so left-aligned text starts at x = -220, level with the left
// edge of the frame rate row (-150 - 70).
Text* Heading(Runtime& rt, Transform* card, const std::string& name, const std::string& text, float y) {
  Text* t = ui_build::Label(rt, name, card, text, 34, {0.5f, 0.5f}, {0, y}, {440, 52}, ui_build::palette::kCream);
  t->alignment = TextAnchor::MiddleLeft;
  return t;
}

// One lit-or-dim segment with its caption; the handler colours its face.
Button* Segment(Runtime& rt, Transform* card, const std::string& name, const std::string& caption, Vec2 pos, Vec2 size,
                DisplaySettingsHandler::Segment& out, int value) {
  Button* b = ui_build::PillButton(rt, name, card, {0.5f, 0.5f}, pos, size, {0.24f, 0.29f, 0.42f, 1});
  ui_build::Label(rt, "Text", &b->transform(), caption, size.y * 0.42f, {0.5f, 0.5f}, {0, 0}, size - Vec2(16, 6),
                  Color::White());
  // `out` is filled here and not kept, so callers may pass `back()` of a vector that grows again
  // on the next turn.
  out.value = value;
  out.face = b->gameObject().GetComponent<Image>();
  return b;
}
}  // namespace

void AddDisplaySettingsCard(Runtime& rt, Transform* frame, float x) {
  Image* card = ui_build::Panel(rt, "DisplayCard", frame, {0.5f, 0.5f}, {x, 0}, kCard, kPanel, 32);
  Transform* c = &card->transform();
  auto* handler = card->gameObject().AddComponent<DisplaySettingsHandler>();
  // The listeners hold this Ref instead of the raw pointer, and test it on each tap because the
  // handler may be gone by then.
  Ref<DisplaySettingsHandler> self(handler);
  ui_build::Label(rt, "Title", c, "DISPLAY", 56, {0.5f, 1.f}, {0, -56}, {420, 76}, ui_build::palette::kCream);

  Heading(rt, c, "FrameRateHeading", "FRAME RATE", 150);
  const float step = 150;
  // Centres run -150, 0, 150, so three choices sit centred with 10 units between the 140-wide
  // buttons. Another count needs a new start value.
  float sx = -step;
  for (FrameRateChoice choice : FrameRateCap::kChoices) {
    handler->frameRates.emplace_back();
    Segment(rt, c, "FrameRate" + FrameRateCap::Caption(choice), FrameRateCap::Caption(choice), {sx, 86}, {140, 62},
            handler->frameRates.back(), int(choice))
        ->onClick.AddListener([self, choice] {
          if (auto* h = self.get()) h->ChooseFrameRate(choice);
        });
    sx += step;
  }
  handler->frameRateNote =
      ui_build::Label(rt, "FrameRateNote", c, "", 24, {0.5f, 0.5f}, {0, 32}, {460, 36}, kMuted, 0);

  Heading(rt, c, "TextSizeHeading", "TEXT SIZE", -60);
  struct {
    TextSizeChoice choice;
    const char* caption;
    float x;
  } sizes[] = {{TextSizeChoice::Normal, "NORMAL", -110}, {TextSizeChoice::Large, "LARGE", 110}};
  for (auto& s : sizes) {
    handler->textSizes.emplace_back();
    // A by-value copy for the listener, which outlives both `s` and the local `sizes` array.
    TextSizeChoice choice = s.choice;
    Segment(rt, c, std::string("TextSize") + s.caption, s.caption, {s.x, -126}, {210, 62}, handler->textSizes.back(),
            int(choice))
        ->onClick.AddListener([self, choice] {
          if (auto* h = self.get()) h->ChooseTextSize(choice);
        });
  }

  Heading(rt, c, "RenderScaleHeading", "3D DETAIL", -190);
  // With a step of 90, five choices would end at 180 and sit centred; the 84-wide buttons leave
  // gaps of 6.
  float rx = -180;
  for (RenderScaleChoice choice : RenderScaleSetting::kChoices) {
    handler->renderScales.emplace_back();
    const std::string caption = RenderScaleSetting::Caption(choice);
    Segment(rt, c, "RenderScale" + caption, caption, {rx, -248}, {84, 56}, handler->renderScales.back(), int(choice))
        ->onClick.AddListener([self, choice] {
          if (auto* h = self.get()) h->ChooseRenderScale(choice);
        });
    rx += 90;
  }
  handler->renderScaleNote =
      ui_build::Label(rt, "RenderScaleNote", c, "", 22, {0.5f, 0.5f}, {0, -294}, {460, 32}, kMuted, 0);

  Transform& t = card->transform();
  // The scale must drop to 0.8 before the tween starts, or there would be nothing to grow.
  t.SetLocalScale(Vec3(0.8f, 0.8f, 1.f));
  tween::DOScale(t, 1.f, 0.22f).SetEase(tween::Ease::OutBack).SetUpdate(true);
}

}  // namespace scenes
