/*
 * Builds tweens that animate fields of UI components. Most of the functions hand Make a getter and
 * a setter for one property, and Make wraps both around a handle to the component. The shake
 * instead drives a 0 to 1 progress value and turns it into offsets from a stored position.
 */
#include "engine/ui/UiTweens.h"

#include "engine/core/GameObject.h"

namespace engine::ui {
namespace {
template <class C, class T, class Get, class Set>
tween::Tween Make(C& comp, T end, float duration, Get get, Set set) {
  // The closures hold a handle, not the reference, and resolve it on every call: once it yields
  // null, the getter returns T{} and the setter does nothing.
  Ref<C> ref(&comp);
  tween::Tween t = tween::To(
      std::function<T()>([ref, get]() -> T {
        C* c = ref.get();
        return c ? get(*c) : T{};
      }),
      std::function<void(T)>([ref, set](T v) {
        if (C* c = ref.get()) set(*c, v);
      }),
      end, duration);
  t.SetTarget(&comp);
  return t;
}
}  // namespace

tween::Tween DOFade(Graphic& g, float a, float d) {
  return Make(g, a, d, [](Graphic& x) { return x.color.a; }, [](Graphic& x, float v) { x.color.a = v; });
}
tween::Tween DOFade(CanvasGroup& g, float a, float d) {
  return Make(g, a, d, [](CanvasGroup& x) { return x.alpha; }, [](CanvasGroup& x, float v) { x.alpha = v; });
}
// Writes all four channels, so it competes with a DOFade running on the same graphic.
tween::Tween DOColor(Graphic& g, Color c, float d) {
  return Make(g, c, d, [](Graphic& x) { return x.color; }, [](Graphic& x, Color v) { x.color = v; });
}
tween::Tween DOFillAmount(Image& img, float f, float d) {
  // Clamping the end keeps the timing right: from 0 towards 1.5, a linear tween would sit at full
  // after two thirds of the duration. The setter clamps again for values that overshoot.
  return Make(img, std::clamp(f, 0.f, 1.f), d, [](Image& x) { return x.fillAmount; },
              [](Image& x, float v) { x.fillAmount = std::clamp(v, 0.f, 1.f); });
}
tween::Tween DOValue(Slider& s, float v, float d) {
  return Make(s, v, d, [](Slider& x) { return x.value(); }, [](Slider& x, float val) { x.SetValue(val); });
}
tween::Tween DOAnchorPos(RectTransform& rt, Vec2 p, float d, bool snapping) {
  return Make(rt, p, d, [](RectTransform& x) { return x.anchoredPosition; },
              [snapping](RectTransform& x, Vec2 v) { x.anchoredPosition = snapping ? glm::round(v) : v; });
}
// Writes x alone, so it can run beside DOAnchorPosY on the same element.
tween::Tween DOAnchorPosX(RectTransform& rt, float px, float d) {
  return Make(rt, px, d, [](RectTransform& x) { return x.anchoredPosition.x; },
              [](RectTransform& x, float v) { x.anchoredPosition.x = v; });
}
tween::Tween DOAnchorPosY(RectTransform& rt, float py, float d) {
  return Make(rt, py, d, [](RectTransform& x) { return x.anchoredPosition.y; },
              [](RectTransform& x, float v) { x.anchoredPosition.y = v; });
}
tween::Tween DOSizeDelta(RectTransform& rt, Vec2 s, float d) {
  return Make(rt, s, d, [](RectTransform& x) { return x.sizeDelta; },
              [](RectTransform& x, Vec2 v) { x.sizeDelta = v; });
}
tween::Tween DOMove(RectTransform& rt, Vec2 screen, float d) {
  return Make(rt, screen, d, [](RectTransform& x) { return x.ScreenPosition(); },
              [](RectTransform& x, Vec2 v) { x.SetScreenPosition(v); });
}
tween::Tween DOShakeAnchorPos(RectTransform& rt, float duration, float strength, int vibrato, float randomness,
                              bool snapping, bool fadeOut) {
  Ref<RectTransform> ref(&rt);
  tween::ShakeParams p{duration, Vec3(strength, strength, 0), vibrato, randomness, snapping, fadeOut};
  // Shared pointers, because the start callback fills the values that the update callback reads.
  auto origin = std::make_shared<Vec2>(rt.anchoredPosition);
  auto pts = std::make_shared<std::vector<Vec3>>();
  tween::Tween t = tween::Virtual(0, 1, duration, [ref, origin, pts, snapping](float k) {
    RectTransform* r = ref.get();
    if (!r) return;
    Vec3 o = tween::SampleOffsets(*pts, k);
    // Offsets are added to the stored origin, not the current position, so they do not accumulate;
    // other moves made during the shake are overwritten.
    Vec2 v = *origin + Vec2(o.x, o.y);
    r->anchoredPosition = snapping ? glm::round(v) : v;
  });
  t.OnStart([ref, origin, pts, p] {
    // Read again at the start, as the element may have moved since the tween was created.
    if (RectTransform* r = ref.get()) *origin = r->anchoredPosition;
    *pts = tween::ShakeOffsets(p, true);
  });
  t.SetTarget(&rt);
  return t;
}

}  // namespace engine::ui
