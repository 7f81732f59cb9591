#pragma once
#include "camera/BaseCameraState.h"
#include "camera/SmoothCamera.h"
#include "combatants/ThirdPersonController.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

// Look input turns the view: the camera rig's yaw follows the body's camera-target yaw, so walking
// stays relative to what is on screen.
class RigYawFollowsLook : public engine::Component {
 public:
  engine::Ref<ThirdPersonController> controller;
  engine::Ref<SmoothCamera> rig;
  void Update() override {
    auto* c = controller.get();
    auto* r = rig.get();
    if (c && r && r->cameraState) r->cameraState->SetYRotation(c->cameraTargetYaw);
  }
};
