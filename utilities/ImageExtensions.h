#pragma once
#include "engine/core/Math.h"

namespace engine::ui {
class Graphic;
class CanvasGroup;
class Text;
class RectTransform;
}  // namespace engine::ui

namespace CustomUtilities {

// Alpha setters for interface elements: the colour stays, only its alpha changes.
struct ImageExtensions {
  static void SetAlpha(engine::ui::Graphic& element, float alpha);  // images, and any other graphic
  static void SetAlpha(engine::ui::CanvasGroup& group, float alpha);
};

struct TextLabelExtensions {
  static void SetOpacity(engine::ui::Text& label, float alpha);
};

// The position inside `to` (relative to its pivot, in its units) at which an element sits on the
// screen where `from`'s centre is; both must have been laid out.
engine::Vec2 SwitchToRectTransform(const engine::ui::RectTransform& from, const engine::ui::RectTransform& to);

}  // namespace CustomUtilities
