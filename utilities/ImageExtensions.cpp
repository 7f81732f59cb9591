/*
 * Changes the alpha of interface elements in place and converts one element's screen centre into
 * another's local coordinates.
 */
#include "utilities/ImageExtensions.h"

#include "engine/ui/Ui.h"

namespace CustomUtilities {

void ImageExtensions::SetAlpha(engine::ui::Graphic& element, float alpha) { element.color.a = alpha; }
void ImageExtensions::SetAlpha(engine::ui::CanvasGroup& group, float alpha) { group.alpha = alpha; }
void TextLabelExtensions::SetOpacity(engine::ui::Text& label, float alpha) { label.color.a = alpha; }

engine::Vec2 SwitchToRectTransform(const engine::ui::RectTransform& from, const engine::ui::RectTransform& to) {
  // ScreenToLocal delivers its result through this variable.
  engine::Vec2 local(0);
  to.ScreenToLocal(from.ScreenCenter(), local);
  return local;
}

}  // namespace CustomUtilities
