/*
 * Keeps one menu pose active and passes the static open or close event on to that pose's cameras.
 * Start subscribes before it applies the initial pose, and OnDestroy takes the subscription back.
 */
#include "frontend/MenuCharAnimHandler.h"

#include "engine/core/GameObject.h"
#include "frontend/MenuAnimation.h"

using BaseArchitecture::Events::EventHandler;

BaseArchitecture::Events::InvocationList<void(bool)> MenuCharAnimHandler::OpenCustomization;

void MenuCharAnimHandler::OpenCharacterCustomization(bool isOpen) {
  // Looping over a snapshot lets a handler subscribe or unsubscribe without disturbing this
  // iteration.
  auto list = OpenCustomization.Snapshot();
  for (auto& h : *list) h(isOpen);
}

void MenuCharAnimHandler::Start() {
  if (!subscribed_) {
    OpenCustomization.Subscribe(EventHandler<void(bool)>::Bind(this, &MenuCharAnimHandler::OnOpenCustomization));
    subscribed_ = true;
  }
  SetMenuAnimation(charAnim);
}

void MenuCharAnimHandler::OnDestroy() {
  if (!subscribed_) return;
  OpenCustomization.Unsubscribe(EventHandler<void(bool)>::Bind(this, &MenuCharAnimHandler::OnOpenCustomization));
  subscribed_ = false;
}

void MenuCharAnimHandler::SetMenuAnimation(MenuCharAnimation anim) {
  for (auto& a : menuAnimations)
    if (auto* m = a.get()) m->gameObject().SetActive(false);
  const size_t i = size_t(anim);
  // An index past the list, such as FailAnim (2) with two entries, leaves the listed poses off
  // while charAnim and selectedAnim keep their old values.
  if (i >= menuAnimations.size()) return;
  charAnim = anim;
  selectedAnim = menuAnimations[i];
  if (auto* m = selectedAnim.get()) m->gameObject().SetActive(true);
}

void MenuCharAnimHandler::OnOpenCustomization(bool isOpen) {
  if (auto* m = selectedAnim.get()) m->ToggleVCams(isOpen);
}
