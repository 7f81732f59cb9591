#pragma once
#include <memory>
#include <string>
#include <vector>

#include "camera/BaseCameraState.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

enum class UpdateType { PerFrame = 0, PerPhysicsStep = 1, AfterFrame = 2 };

// The match camera rig: on its chosen tick it hands the rig to the active camera state.
// cameraStates[0] is the perspective state, [1] the orthographic one.
class SmoothCamera : public engine::Component {
 public:
  UpdateType updateType = UpdateType::AfterFrame;
  engine::Ref<engine::GameObject> pivot;
  bool autoFindPlayer = true;
  float camFollowSpeed = 2;
  std::string targetTag = "Player";
  engine::Ref<engine::GameObject> target;
  std::vector<CameraStateInfo> cameraStates;
  std::shared_ptr<BaseCameraState> cameraState;
  engine::Ref<engine::Camera> gamePlayCamera;
  // Start on the state's resting pose instead of gliding in from wherever the rig was placed.
  bool snapOnStart = false;

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  void SetCameraData(engine::Vec2 X, engine::Vec2 Z);
  // Puts the rig on its state's resting pose at once (a scene start without the fly-in).
  void SnapToTarget();

 private:
  void Tick(float step);
};
