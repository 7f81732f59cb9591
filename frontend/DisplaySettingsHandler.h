#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "frontend/FrameRateCap.h"
#include "frontend/RenderScaleSetting.h"
#include "frontend/TextSizeSetting.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

// The settings popup's display rows: the frame-rate limit and the text size, each a row of
// segments of which the chosen one is lit. A choice acts on the next frame and is stored at once.
class DisplaySettingsHandler : public engine::Component {
 public:
  struct Segment {
    int value = 0;
    engine::Ref<engine::ui::Image> face;
  };
  std::vector<Segment> frameRates, textSizes;
  engine::Ref<engine::ui::Text> frameRateNote;
  std::vector<Segment> renderScales;  // the 3D view's share of the screen's pixels
  engine::Ref<engine::ui::Text> renderScaleNote;
  engine::Color chosenColor{0.27f, 0.78f, 0.38f, 1.f};
  engine::Color otherColor{0.24f, 0.29f, 0.42f, 1.f};

  void OnEnable() override;
  void ChooseFrameRate(FrameRateChoice choice);
  void ChooseTextSize(TextSizeChoice choice);
  void ChooseRenderScale(RenderScaleChoice choice);

 private:
  void Show();
};
