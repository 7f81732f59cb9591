#pragma once
// Tweens on widgets: fades, fills, colours and rect positions. Each is linked to its widget and
// stops silently when the widget is destroyed.
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"

namespace engine::ui {

tween::Tween DOFade(Graphic& g, float alpha, float duration);
tween::Tween DOFade(CanvasGroup& g, float alpha, float duration);
tween::Tween DOColor(Graphic& g, Color c, float duration);
tween::Tween DOFillAmount(Image& img, float fill, float duration);
tween::Tween DOValue(Slider& s, float value, float duration);
tween::Tween DOAnchorPos(RectTransform& rt, Vec2 pos, float duration, bool snapping = false);
tween::Tween DOAnchorPosX(RectTransform& rt, float x, float duration);
tween::Tween DOAnchorPosY(RectTransform& rt, float y, float duration);
tween::Tween DOSizeDelta(RectTransform& rt, Vec2 size, float duration);
// Moves the widget's pivot to a screen position (pixels, y down), e.g. a coin flying to a counter.
tween::Tween DOMove(RectTransform& rt, Vec2 screenPos, float duration);
tween::Tween DOShakeAnchorPos(RectTransform& rt, float duration, float strength = 10, int vibrato = 10,
                              float randomness = 90, bool snapping = false, bool fadeOut = true);

}  // namespace engine::ui
