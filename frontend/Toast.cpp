#include "frontend/Toast.h"

#include "engine/ui/Ui.h"
#include "engine/ui/UiTweens.h"

using BaseArchitecture::Events::EventHandler;

BaseArchitecture::Events::InvocationList<void(std::string)> Toast::toast;

void Toast::Show(const std::string& message) {
  auto list = toast.Snapshot();
  for (auto& h : *list) h(message);
}

void Toast::OnEnable() { toast.Subscribe(EventHandler<void(std::string)>::Bind(this, &Toast::CantPlayGameText)); }

void Toast::OnDisable() {
  toast.Unsubscribe(EventHandler<void(std::string)>::Bind(this, &Toast::CantPlayGameText));
  _adSequence.Kill();
  // A line cut off mid-fade would come back half-shown with its screen; it starts hidden instead.
  if (auto* label = NoAdsText.get()) label->color.a = 0;
}

void Toast::CantPlayGameText(std::string message) {
  engine::ui::Text* label = NoAdsText.get();
  if (!label) return;
  label->text = std::move(message);
  // A second message restarts the line rather than racing the first one's fade.
  _adSequence.Kill();
  engine::Ref<engine::ui::Text> ref(label);
  _adSequence = engine::tween::NewSequence();
  _adSequence.SetTarget(this);
  _adSequence.SetUpdate(true);  // on real time: a toast over the pause popup still shows
  _adSequence.Append(engine::ui::DOFade(*label, 1, 1));
  _adSequence.AppendInterval(1.5f);
  _adSequence.AppendCallback([ref] {
    if (auto* t = ref.get()) t->color.a = 0;
  });
}
