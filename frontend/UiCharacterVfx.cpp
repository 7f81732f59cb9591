/*
 * Shows one burst at a time, picked by an event, and hides it again after a short wait. The event
 * is listened to between OnEnable and OnDisable. Show switches the other effects off, restarts the
 * chosen one and leaves HideLater to end it.
 */
#include "frontend/UiCharacterVfx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "frontend/CustomizationHandler.h"

using BaseArchitecture::Events::EventHandler;

void UiCharacterVfx::OnEnable() {
  if (subscribed_) return;
  CustomizationHandler::ShowUiCharVfx.Subscribe(EventHandler<void(UiCharVfxType)>::Bind(this, &UiCharacterVfx::Show));
  subscribed_ = true;
}

void UiCharacterVfx::OnDisable() {
  if (!subscribed_) return;
  CustomizationHandler::ShowUiCharVfx.Unsubscribe(EventHandler<void(UiCharVfxType)>::Bind(this, &UiCharacterVfx::Show));
  subscribed_ = false;
}

void UiCharacterVfx::Show(UiCharVfxType type) {
  // Without this, showing the same effect twice in a row would let the first hide timer cut the
  // second burst short.
  StopCoroutine(pending_);
  const size_t i = size_t(type);
  if (int(type) < 0 || i >= charUiVfxList.size()) {
    engine::Log::Errorf("Invalid VFX type or index out of range: {}", ToString(type));
    return;
  }
  engine::GameObject* fx = charUiVfxList[i].get();
  if (!fx) {
    engine::Log::Errorf("no effect object for the {} effect", ToString(type));
    return;
  }
  // Every other effect makes way for this one.
  for (auto& other : charUiVfxList)
    if (auto* g = other.get(); g && g != fx) g->SetActive(false);
  // Off and then on, so an effect that is already showing starts again.
  fx->SetActive(false);
  fx->SetActive(true);
  pending_ = StartCoroutine(HideLater(fx));
}

engine::Routine UiCharacterVfx::HideLater(engine::Ref<engine::GameObject> fx) {
  co_await engine::WaitForSecondsRealtime{showSeconds};
  if (auto* g = fx.get()) g->SetActive(false);
}
