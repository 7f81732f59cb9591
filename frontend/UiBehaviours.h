#pragma once
// Small interface behaviours the scenes put on their objects: panels that fade, objects and
// components that switch on, off or go after set delays, edge icons that stay on screen, a
// billboard, a movement detector and the low-memory warning.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {
class GameObject;
class Camera;
class MeshRenderer;
class Transform;
namespace ui {
class Image;
class CanvasGroup;
class Canvas;
class RectTransform;
}  // namespace ui
}  // namespace engine
namespace BaseArchitecture::Variables {
class Bool;
}

// Fades its image in or out after a delay; a panel that has faded out switches itself off.
class FadeOutPanel : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> targetImage;
  float fadeDuration = 2;
  float startDelay = 1;
  bool isFadingIn = true;

  void Start() override;

 private:
  engine::Routine Fade();
};

// Switches one object on after a delay.
class EnableObject : public engine::Component {
 public:
  engine::Ref<engine::GameObject> ObjectToEnable;
  float delay = 0;

  void Start() override;

 private:
  engine::Routine Run();
};

// Objects switched on, off or destroyed, each after the delay at its index. An object gone
// before its time is skipped; a missing delay counts as none.
class EnableDisableAfterDelay : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> objectsToEnable, objectsToDisable, objectsToDestroy;
  std::vector<float> enableAfterDelay, disableAfterDelay, destroyAfterDelay;

  void Start() override;

 private:
  engine::Routine SetActiveAfter(engine::Ref<engine::GameObject> go, float delay, bool active);
  engine::Routine DestroyAfter(engine::Ref<engine::GameObject> go, float delay);
};

// Components enabled or disabled after the delay at their index, and renderers that dissolve.
class ComponentEnableDisable : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Component>> ComponentToEnableIndex, ComponentToDisableIndex;
  std::vector<float> timeToEnable, timeToDisable;
  std::vector<engine::Ref<engine::MeshRenderer>> renderers;
  float timeToDissolve = 1;
  float waitBeforeDissolve = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine SetEnabledAfter(engine::Ref<engine::Component> c, float delay, bool on);
  void DissolveMat();
  std::vector<engine::tween::Tween> dissolves_;
};

// Keeps an indicator icon on screen: when the thing it follows (`parentTransform`) rises past the
// canvas's top edge less `buffer`, the icon flips below it (local y −iconPos), else above (+iconPos).
class CheckIconOutsideCanvas : public engine::Component {
 public:
  engine::Ref<engine::ui::RectTransform> canvasRectTransform, iconRectTransform, parentTransform;
  float buffer = 0;
  float iconPos = 0;
  bool isOutsideLimit = false;

  void Start() override;
  void LateUpdate() override;

 private:
  bool ready_ = false;
};

// Keeps a child icon upright while its parent arrow turns about the view axis.
class SetIconRotation : public engine::Component {
 public:
  engine::Ref<engine::GameObject> parentArrow;
  float initialParentRotation = 0, initialChildRotation = 0;

  void OnEnable() override;
  void LateUpdate() override;
};

// A billboard: turns its object to look at the main camera every frame.
class CanvasCameraFacing : public engine::Component {
 public:
  engine::Ref<engine::Camera> _camera;

  void Start() override;
  void Update() override;
};

// Tells whether its object moved since the previous frame's check.
class DetectTransformChange : public engine::Component {
 public:
  bool transformHasChanged = false;
  engine::Vec3 lastPosition{0};
  engine::Quat lastRotation{1, 0, 0, 0};
  engine::Vec3 lastScale{1};
  bool Check = true;
  engine::Ref<engine::GameObject> PlayerHitTarget;

  void Start() override;
  void Update() override;
};

// Shows a warning when the system reports low memory, for testers who switched the memory
// debugger on.
class LowMemoryWarning : public engine::Component {
 public:
  engine::Ref<engine::ui::CanvasGroup> LowMemoryWarningCanvasGroup;
  std::shared_ptr<BaseArchitecture::Variables::Bool> MemoryDebuggerEnabled;

  void OnEnable() override;
  void OnDisable() override;
  void OnLowMemory();

 private:
  int listener_ = 0;
};

// A scene diagnostic: says whenever its object is switched on or off.
class WhoAreYou : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

// Popups are laid out for a canvas 720 units high (the menu's); on a taller one (the match's)
// the frame grows to the same share of the screen.
class FitToCanvasHeight : public engine::Component {
 public:
  float designHeight = 720;
  void Start() override;
};
