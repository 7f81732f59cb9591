/*
 * Shows the ice block and fades it in with a coroutine that raises one opacity value over time.
 * Each step stores the raw value in the property block and sends a converted factor to the
 * renderer. Start launches the first fade, and every later enable launches another.
 */
#include "combatants/IceCubeVfx.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

void IceCubeVfx::SetPosAndScale(bool enable) {
  if (auto* ice = iceCubeVfx.get()) ice->SetActive(enable);
}

void SetFreezeVfxOpacity::ApplyIceOpacity(MeshRenderer& r, float opacity) {
  // Shifts the scale up by one: the fade's end value of -0.13 becomes 0.87, so finished ice stays
  // slightly see-through.
  r.SetFloat(OpacityPropertyID, std::clamp(1.f + opacity, 0.f, 1.f));
}

void SetFreezeVfxOpacity::Start() {
  started_ = true;
  objectRenderer = GetComponent<MeshRenderer>();
  propertyBlock = {};
  changeOpacityOverTimeCache = StartCoroutine(ChangeOpacityOverTime(-1.f, -0.13f, duration));
}

void SetFreezeVfxOpacity::OnEnable() {
  // Each freeze fades in again; the first one starts from Start.
  if (started_) changeOpacityOverTimeCache = StartCoroutine(ChangeOpacityOverTime(-1.f, -0.13f, duration));
}

Routine SetFreezeVfxOpacity::ChangeOpacityOverTime(float start, float end, float seconds) {
  float elapsed = 0;
  for (;;) {
    float k = seconds > 0 ? std::clamp(elapsed / seconds, 0.f, 1.f) : 1.f;
    // A zero duration writes the end value at once and finishes without waiting a frame.
    float v = elapsed >= seconds ? end : start + (end - start) * k;
    propertyBlock.SetFloat(OpacityPropertyID, v);
    if (objectRenderer) ApplyIceOpacity(*objectRenderer, v);
    if (elapsed >= seconds) break;
    co_await NextFrame{};
    elapsed += Time::deltaTime();
  }
}
