/*
 * Small independent behaviours that scenes put on interface objects. The timed ones start
 * coroutines from Start, which wait out a delay and then look their target up through a handle, so
 * one that has gone meanwhile is skipped. Those that follow something take a starting state in
 * Start or OnEnable and work from it each frame. The low-memory listener is paired across OnEnable
 * and OnDisable, and the dissolve tweens are stopped in OnDestroy.
 */
#include "frontend/UiBehaviours.h"

#include <algorithm>

#include "architecture/variables/Bool.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Ui.h"
#include "utilities/ImageExtensions.h"

using namespace engine;

namespace {
// A list shorter than its objects is allowed: with delays {2}, index 0 waits 2 seconds and index 1
// gets 0.
float DelayAt(const std::vector<float>& delays, size_t i) { return i < delays.size() ? delays[i] : 0.f; }
}  // namespace

// --- FadeOutPanel ---------------------------------------------------------------------------------

void FadeOutPanel::Start() { StartCoroutine(Fade()); }

Routine FadeOutPanel::Fade() {
  // Timed from the start, not summed frame by frame, so the end comes when it is due.
  const float fadeStart = Time::time() + startDelay;
  if (startDelay > 0) co_await WaitForSeconds{startDelay};
  auto* first = targetImage.get();
  if (!first) co_return;
  // Read after the delay, so the fade starts from whatever alpha the image has by then.
  const float a0 = first->color.a;
  for (;;) {
    auto* img = targetImage.get();
    if (!img) co_return;
    const float elapsed = Time::time() - fadeStart;
    // With startDelay and fadeDuration both 0 the first pass ends here, before the division below.
    // The tolerance lets a frame that lands a hair short count as the end.
    if (elapsed >= fadeDuration - 1e-4f) {
      img->color.a = isFadingIn ? 1.f : 0.f;
      if (!isFadingIn) gameObject().SetActive(false);
      co_return;
    }
    const float t = std::clamp(elapsed / fadeDuration, 0.f, 1.f);
    // From a starting alpha of 0.4, halfway through gives 0.7 when fading in (0.4 + 0.5 * 0.6) and
    // 0.2 when fading out.
    img->color.a = isFadingIn ? a0 + t * (1 - a0) : a0 - t * a0;
    co_await NextFrame{};
  }
}

// --- EnableObject ---------------------------------------------------------------------------------

void EnableObject::Start() { StartCoroutine(Run()); }

Routine EnableObject::Run() {
  if (delay > 0) co_await WaitForSeconds{delay};
  if (auto* go = ObjectToEnable.get()) go->SetActive(true);
}

// --- EnableDisableAfterDelay ----------------------------------------------------------------------

void EnableDisableAfterDelay::Start() {
  // The delay of an object is looked up by its first place in its list.
  auto firstIndex = [](const std::vector<Ref<GameObject>>& list, size_t i) {
    // For {A, B, A} with delays {1, 2, 3}, the last entry finds A at 0 and so also waits 1 second,
    // not 3.
    for (size_t k = 0; k < i; ++k)
      if (list[k] == list[i]) return k;
    return i;
  };
  for (size_t i = 0; i < objectsToEnable.size(); ++i)
    StartCoroutine(SetActiveAfter(objectsToEnable[i], DelayAt(enableAfterDelay, firstIndex(objectsToEnable, i)), true));
  for (size_t i = 0; i < objectsToDisable.size(); ++i)
    StartCoroutine(SetActiveAfter(objectsToDisable[i], DelayAt(disableAfterDelay, firstIndex(objectsToDisable, i)), false));
  for (size_t i = 0; i < objectsToDestroy.size(); ++i)
    StartCoroutine(DestroyAfter(objectsToDestroy[i], DelayAt(destroyAfterDelay, firstIndex(objectsToDestroy, i))));
}

// The handle is taken by value: the coroutine keeps its own copy across the wait, whatever happens
// to the list it came from.
Routine EnableDisableAfterDelay::SetActiveAfter(Ref<GameObject> go, float delay, bool active) {
  if (delay > 0) co_await WaitForSeconds{delay};
  if (auto* g = go.get()) g->SetActive(active);
}

Routine EnableDisableAfterDelay::DestroyAfter(Ref<GameObject> go, float delay) {
  // One wait: the object goes at its listed time, not twice that.
  if (delay > 0) co_await WaitForSeconds{delay};
  if (auto* g = go.get()) runtime().Destroy(g);
}

// --- ComponentEnableDisable -----------------------------------------------------------------------

void ComponentEnableDisable::Awake() {
  RegisterInvokable("DissolveMat", [this] { DissolveMat(); });
}

void ComponentEnableDisable::Start() {
  for (size_t i = 0; i < ComponentToEnableIndex.size(); ++i) {
    float d = DelayAt(timeToEnable, i);
    Log::Debugf("ComponentToEnableIndex.IndexOf(item) {}", d);
    StartCoroutine(SetEnabledAfter(ComponentToEnableIndex[i], d, true));
  }
  for (size_t i = 0; i < ComponentToDisableIndex.size(); ++i) {
    float d = DelayAt(timeToDisable, i);
    Log::Debugf("ComponentToEnableIndex.IndexOf(item) {}", d);
    StartCoroutine(SetEnabledAfter(ComponentToDisableIndex[i], d, false));
  }
  if (!renderers.empty()) Invoke("DissolveMat", waitBeforeDissolve);
}

void ComponentEnableDisable::OnDestroy() {
  // The tweens' callbacks hold only renderer handles and don't notice that this component is gone,
  // so the tweens are ended here.
  for (auto& t : dissolves_) t.Kill();
}

Routine ComponentEnableDisable::SetEnabledAfter(Ref<Component> c, float delay, bool on) {
  if (delay > 0) co_await WaitForSeconds{delay};
  if (auto* comp = c.get()) comp->SetEnabled(on);
}

void ComponentEnableDisable::DissolveMat() {
  for (auto& r : renderers) {
    if (!r) continue;
    Ref<MeshRenderer> ref = r;
    // Runs from the renderer's present amount up to 1 over timeToDissolve. If the renderer goes
    // midway, the getter answers 1, the end value, and the setter does nothing.
    dissolves_.push_back(tween::To(
        [ref] {
          auto* m = ref.get();
          return m ? m->GetFloat("_DissolveAmount") : 1.f;
        },
        [ref](float v) {
          if (auto* m = ref.get()) m->SetFloat("_DissolveAmount", v);
        },
        1.f, timeToDissolve)
                             .SetEase(tween::Ease::Linear));
  }
}

// --- CheckIconOutsideCanvas -----------------------------------------------------------------------

void CheckIconOutsideCanvas::Start() {
  if (!iconRectTransform) iconRectTransform = GetComponent<ui::RectTransform>();
  if (!canvasRectTransform) {
    // The nearest canvas above, not counting one on this object itself.
    for (Transform* t = transform().parent(); t; t = t->parent())
      if (t->gameObject().GetComponent<ui::Canvas>()) {
        canvasRectTransform = t->gameObject().GetComponent<ui::RectTransform>();
        break;
      }
  }
  if (!canvasRectTransform) {
    Log::Error("No Canvas found in the parent hierarchy.");
    return;
  }
  // Stays false when no canvas was found, and LateUpdate then does nothing.
  ready_ = true;
}

void CheckIconOutsideCanvas::LateUpdate() {
  if (!ready_) return;
  auto* canvasRect = canvasRectTransform.get();
  auto* followed = parentTransform.get();
  auto* icon = iconRectTransform.get();
  if (!canvasRect || !followed || !icon) return;
  Vec2 local;
  if (!canvasRect->ScreenToLocal(followed->ScreenPosition(), local)) return;
  // Measured from the canvas's centre, whatever its pivot.
  const ui::UiRect& r = canvasRect->rect();
  // With a canvas 1000 high and a buffer of 50, the followed object counts as outside once it is
  // more than 450 above the centre.
  const bool isOutside = local.y - r.center().y > r.height / 2 - buffer;
  // The icon is moved only when the state flips. Until the first flip it keeps the y it was laid
  // out with, so isOutsideLimit has to start out agreeing with that position.
  if (isOutside == isOutsideLimit) return;
  isOutsideLimit = isOutside;
  icon->anchoredPosition.y = isOutside ? -iconPos : iconPos;
}

// --- SetIconRotation ------------------------------------------------------------------------------

void SetIconRotation::OnEnable() {
  if (auto* p = parentArrow.get()) initialParentRotation = p->transform().eulerAngles().z;
  initialChildRotation = transform().eulerAngles().z;
}

void SetIconRotation::LateUpdate() {
  auto* p = parentArrow.get();
  if (!p) return;
  // The icon turns by as much as the arrow has since OnEnable: arrow from 30 to 50 degrees, icon
  // first at 10, gives 50 - 30 + 10 = 30.
  const float z = p->transform().eulerAngles().z - initialParentRotation + initialChildRotation;
  transform().SetRotation(math::Euler(Vec3(0, 0, z)));
}

// --- CanvasCameraFacing ---------------------------------------------------------------------------

void CanvasCameraFacing::Start() { _camera = Camera::main(); }

void CanvasCameraFacing::Update() {
  if (auto* cam = _camera.get()) transform().LookAt(cam->transform().position());
}

// --- DetectTransformChange ------------------------------------------------------------------------

void DetectTransformChange::Start() {
  lastPosition = transform().position();
  lastRotation = transform().rotation();
  lastScale = transform().localScale();
}

void DetectTransformChange::Update() {
  // While Check is off both the flag and lastPosition stay frozen, so the first check afterwards
  // measures the whole move made in between.
  if (!Check) return;
  const Vec3 p = transform().position();
  const Vec3 d = p - lastPosition;
  // Squared length against a squared limit: a step of about 0.00001 units or more counts. As
  // lastPosition moves on with each check, a slower drift never adds up to a change.
  transformHasChanged = glm::dot(d, d) >= 1e-10f;
  lastPosition = p;
}

// --- LowMemoryWarning -----------------------------------------------------------------------------

void LowMemoryWarning::OnEnable() {
  if (listener_) return;
  // The listener captures a handle instead of a raw pointer, so a call that comes after the
  // component is gone finds null.
  Ref<LowMemoryWarning> self(this);
  listener_ = Application::AddLowMemoryListener([self] {
    if (auto* w = self.get()) w->OnLowMemory();
  });
}

void LowMemoryWarning::OnDisable() {
  if (!listener_) return;
  Application::RemoveLowMemoryListener(listener_);
  // Zero means not registered, which lets the next OnEnable register again.
  listener_ = 0;
}

void LowMemoryWarning::OnLowMemory() {
  if (!MemoryDebuggerEnabled || !MemoryDebuggerEnabled->Value) return;
  if (auto* g = LowMemoryWarningCanvasGroup.get()) CustomUtilities::ImageExtensions::SetAlpha(*g, 1.f);
}

// --- WhoAreYou ------------------------------------------------------------------------------------

void WhoAreYou::OnEnable() { Log::Error("Who am I"); }
void WhoAreYou::OnDisable() { Log::Error("Who am I"); }

// --- FitToCanvasHeight ----------------------------------------------------------------------------

void FitToCanvasHeight::Start() {
  // Without a canvas above, h falls back to designHeight and the scale is 1. A reference height of
  // 1080 against a design of 720 gives 1.5.
  auto* canvas = GetComponentInParent<ui::Canvas>();
  float h = canvas ? canvas->referenceResolution.y : designHeight;
  if (h > 0 && designHeight > 0) transform().SetLocalScale(Vec3(h / designHeight, h / designHeight, 1));
}
