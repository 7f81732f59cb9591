#pragma once
// Internal drawing helpers of the UI toolkit (not for game code).
#include <string>
#include <vector>

#include <imgui.h>

#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"

namespace engine::ui {

inline ImU32 ToImColor(Color c) {
  auto b = [](float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

struct TextPiece {
  float x = 0;
  std::string text;
  Color color;
  ImFont* font = nullptr;
  float size = 0;
  float width = 0;
  bool space = false;
};
struct TextLine {
  std::vector<TextPiece> pieces;
  float width = 0;
  float height = 0;
};
struct TextLayout {
  std::vector<TextLine> lines;
  float width = 0, height = 0;
};
TextLayout LayoutText(const std::vector<TextRun>& runs, float px, bool bold, float maxWidth, float lineSpacing);

// Fills a polygon given in an element's local space (star-shaped around its first point), with
// texture coordinates from the element's rect and a sprite's uv box. Under a soft mask a
// rectangle is split along the mask's fade bands so the fade stays smooth.
void FillLocalPolygon(DrawContext& ctx, const std::vector<Vec2>& poly, const UiRect& r, ImTextureID tex, Vec2 uv0,
                      Vec2 uv1, ImU32 col, Vec2 screenOffset = Vec2(0), bool isRect = false);

}  // namespace engine::ui
