#pragma once
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

// A camera state: offsets, lens settings and clamp ranges, with one step that moves the rig.
// Authored in assets/data/CameraStates.json; "kind" names the variant.
class BaseCameraState : public engine::DataAsset {
 public:
  float deafultFOV = 60;
  bool changeFOV = false;
  float targetFOV = 90;
  float fOVChangeSpeed = 0.25f;
  float defaultFOVChangeSpeed = 1;
  engine::Vec3 posOffset{0};
  engine::Vec3 lookOffset{0};
  engine::Ref<engine::Camera> cam;
  float currentFOV = 0;
  engine::Vec2 xClamp{-1000, 1000};
  engine::Vec2 zClamp{-1000, 1000};
  float followSpeed = 4;
  float lookSpeed = 10;
  // When above 0 the vertical field of view widens on narrow screens so that at least this many
  // degrees stay visible across (a phone held upright still sees the arena's width).
  float minHorizontalFOV = 0;

  virtual void UpdateCamera(engine::Transform* target, engine::Transform& camera, engine::Transform* pivot,
                            float deltaTime) = 0;
  virtual void OnDrawGizmos() {}
  virtual void UpdateFOV(engine::Camera& camera);
  virtual void ZoomInOrtho(float startValue, float endValue, float speed, engine::Camera& camera);

  void SetXPosition(float h) { posOffset.x = h; }
  void SetYPosition(float h) { posOffset.y = h; }
  void SetZPosition(float h) { posOffset.z = h; }
  void SetXRotation(float r) { lookOffset.x = r; }
  void SetYRotation(float r) { lookOffset.y = r; }
  void SetZRotation(float r) { lookOffset.z = r; }
  void ChangeFov(float v) { targetFOV = v; }

  void Deserialize(const engine::AssetReader& r) override;

  // Loads the state at "CameraStates/<entry>" as the variant its "kind" names; throws
  // engine::AssetError for an unknown kind.
  static std::shared_ptr<BaseCameraState> Load(engine::Assets& assets, const std::string& path);

 protected:
  float Follow(float deltaTime) const;
  void MovePivot(engine::Transform* pivot, float deltaTime) const;
  void AimFixed(engine::Transform& camera, float deltaTime) const;
  engine::Camera* FindCamera(engine::Transform& rig);
};

// Follows the target and turns toward it in the horizontal plane.
class FollowCamera : public BaseCameraState {
 public:
  void UpdateCamera(engine::Transform* target, engine::Transform& camera, engine::Transform* pivot, float deltaTime) override;
};

// Stops one unit short of the target and takes over its rotation.
class FollowCameraPro : public BaseCameraState {
 public:
  engine::Vec3 dir{0};
  void UpdateCamera(engine::Transform* target, engine::Transform& camera, engine::Transform* pivot, float deltaTime) override;
};

// Follows the target at a fixed viewing angle.
class SimpleFollow : public BaseCameraState {
 public:
  void UpdateCamera(engine::Transform* target, engine::Transform& camera, engine::Transform* pivot, float deltaTime) override;
};

// Follows at a fixed angle but never leaves xClamp by zClamp horizontally.
class SimpleFollowClamped : public BaseCameraState {
 public:
  engine::Vec3 movePosition{0};
  void UpdateCamera(engine::Transform* target, engine::Transform& camera, engine::Transform* pivot, float deltaTime) override;
};

// Follows at a fixed angle and zooms an orthographic lens toward EndZoom.
class OrthoZoom : public BaseCameraState {
 public:
  float startZoom = 4;
  float EndZoom = 10;
  float zoomSpeed = 10;
  void UpdateCamera(engine::Transform* target, engine::Transform& camera, engine::Transform* pivot, float deltaTime) override;
  void Deserialize(const engine::AssetReader& r) override;
};

struct CameraStateInfo {
  std::shared_ptr<BaseCameraState> cameraState;
};
