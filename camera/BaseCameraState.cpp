/*
 * Moves the match camera in one of several styles, each an asset whose "kind" entry selects the
 * class in Load. On each update a state eases the pivot to its offset, moves the rig toward the
 * target, turns it, and then adjusts the lens of the camera found under the rig. Without a target
 * the update does nothing at all. States keep their camera reference between updates, and
 * FindCamera renews it when the rig changes.
 */
#include "camera/BaseCameraState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "utilities/Utilities.h"

using namespace engine;

namespace {
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
}  // namespace

void BaseCameraState::Deserialize(const AssetReader& r) {
  r.Read("deafultFOV", deafultFOV);
  r.Read("changeFOV", changeFOV);
  r.Read("targetFOV", targetFOV);
  r.Read("fOVChangeSpeed", fOVChangeSpeed);
  r.Read("defaultFOVChangeSpeed", defaultFOVChangeSpeed);
  r.Read("posOffset", posOffset);
  r.Read("lookOffset", lookOffset);
  r.Read("xClamp", xClamp);
  r.Read("zClamp", zClamp);
  r.Read("followSpeed", followSpeed);
  r.Read("lookSpeed", lookSpeed);
  r.Read("minHorizontalFOV", minHorizontalFOV);
}

void OrthoZoom::Deserialize(const AssetReader& r) {
  BaseCameraState::Deserialize(r);
  r.Read("startZoom", startZoom);
  r.Read("EndZoom", EndZoom);
  r.Read("zoomSpeed", zoomSpeed);
}

// Splits the path at its last slash: "cameras/Follow" means entry "Follow" in file "cameras", and
// a path without a slash serves as both names.
std::shared_ptr<BaseCameraState> BaseCameraState::Load(Assets& assets, const std::string& path) {
  auto slash = path.rfind('/');
  std::string file = slash == std::string::npos ? path : path.substr(0, slash);
  std::string entry = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto& f = assets.File(file);
  std::string kind;
  // Each step is tested before the next so that a missing or malformed entry leaves kind empty and
  // ends in the error below, which names the file and entry.
  if (f.contains(entry) && f[entry].is_object() && f[entry].contains("kind") && f[entry]["kind"].is_string())
    kind = f[entry]["kind"].get<std::string>();
  if (kind == "FollowCamera") return assets.Get<FollowCamera>(path);
  if (kind == "FollowCameraPro") return assets.Get<FollowCameraPro>(path);
  if (kind == "SimpleFollow") return assets.Get<SimpleFollow>(path);
  if (kind == "SimpleFollowClamped") return assets.Get<SimpleFollowClamped>(path);
  if (kind == "OrthoZoom") return assets.Get<OrthoZoom>(path);
  throw AssetError((assets.root() / "data" / (file + ".json")).string() + ": camera state '" + entry +
                   "' needs a \"kind\" of FollowCamera, FollowCameraPro, SimpleFollow, SimpleFollowClamped or OrthoZoom"
                   " (found '" + kind + "')");
}

// Share of the remaining gap to close this frame. Speed 5 at 0.02 s gives 0.1; at 0.3 s the
// product is 1.5, and the cap at 1 lands on the target instead of overshooting.
float BaseCameraState::Follow(float deltaTime) const { return std::clamp(followSpeed * deltaTime, 0.f, 1.f); }

void BaseCameraState::MovePivot(Transform* pivot, float deltaTime) const {
  if (pivot) pivot->SetLocalPosition(Lerp(pivot->localPosition(), posOffset, Follow(deltaTime)));
}

void BaseCameraState::AimFixed(Transform& camera, float deltaTime) const {
  camera.SetRotation(math::Slerp(camera.rotation(), math::Euler(lookOffset), std::min(1.f, lookSpeed * deltaTime)));
}

Camera* BaseCameraState::FindCamera(Transform& rig) {
  // Searches again when the cached camera is gone or sits under another rig; otherwise the state
  // would go on changing the wrong lens.
  if (!cam || !cam->transform().IsChildOf(&rig)) cam = rig.gameObject().GetComponentInChildren<Camera>(true);
  return cam.get();
}

void BaseCameraState::UpdateFOV(Camera& camera) {
  // The share of the gap closed per call: 0.1 takes a field of view from 60 toward 80 by 2 on the
  // first call.
  float s = std::clamp(changeFOV ? fOVChangeSpeed : defaultFOVChangeSpeed, 0.f, 1.f);
  float goal = changeFOV ? targetFOV : deafultFOV;
  if (minHorizontalFOV > 0) {
    float aspect = camera.aspect();
    if (aspect > 0) {
      // Converts the wanted horizontal angle to the vertical one the camera uses. For 60 degrees,
      // an aspect of 0.5 needs about 98, while 16:9 needs only about 36, so a goal of 60 would
      // stand there.
      float needed = 2.f * std::atan(std::tan(minHorizontalFOV * 0.5f * math::kDeg2Rad) / aspect) * math::kRad2Deg;
      // Only ever widens the goal. The cap at 120 limits what a very narrow screen can ask for: 60
      // degrees at an aspect of 0.25 would need about 133.
      goal = std::max(goal, std::min(needed, 120.f));
    }
  }
  camera.fieldOfView = camera.fieldOfView + s * (goal - camera.fieldOfView);
  currentFOV = camera.fieldOfView;
}

void BaseCameraState::ZoomInOrtho(float, float endValue, float speed, Camera& camera) {
  // Eases from whatever size the camera has now: 10 toward 5 at speed 2 and 0.1 s gives 9.
  camera.orthographicSize += (endValue - camera.orthographicSize) * std::clamp(Time::deltaTime() * speed, 0.f, 1.f);
}

void FollowCamera::UpdateCamera(Transform* target, Transform& camera, Transform* pivot, float deltaTime) {
  if (!target) return;
  MovePivot(pivot, deltaTime);
  camera.SetPosition(Lerp(camera.position(), target->position(), Follow(deltaTime)));
  Utilities::LookAt(camera, *target, lookOffset, lookSpeed, Utilities::Axis::Y);
  if (auto* c = FindCamera(camera)) UpdateFOV(*c);
}

void FollowCameraPro::UpdateCamera(Transform* target, Transform& camera, Transform* pivot, float deltaTime) {
  if (!target) return;
  MovePivot(pivot, deltaTime);
  dir = math::Normalized(target->position() - camera.position());
  // dir has length one, so the goal lies one unit short of the target on the camera's side: from
  // 10 units away it aims for 9.
  camera.SetPosition(Lerp(camera.position(), target->position() - dir, Follow(deltaTime)));
  Utilities::FollowRotation(camera, *target, lookOffset, lookSpeed);
  if (auto* c = FindCamera(camera)) UpdateFOV(*c);
}

void SimpleFollow::UpdateCamera(Transform* target, Transform& camera, Transform* pivot, float deltaTime) {
  if (!target) return;
  MovePivot(pivot, deltaTime);
  camera.SetPosition(Lerp(camera.position(), target->position(), Follow(deltaTime)));
  AimFixed(camera, deltaTime);
  if (auto* c = FindCamera(camera)) UpdateFOV(*c);
}

void SimpleFollowClamped::UpdateCamera(Transform* target, Transform& camera, Transform* pivot, float deltaTime) {
  if (!target) return;
  Vec3 p = target->position();
  // Each clamp pair holds the minimum in x and the maximum in y, and the minimum must not exceed
  // the maximum. With limits -5 and 5 a target at 8 is followed only to 5; height is not limited.
  movePosition = {std::clamp(p.x, xClamp.x, xClamp.y), p.y, std::clamp(p.z, zClamp.x, zClamp.y)};
  MovePivot(pivot, deltaTime);
  AimFixed(camera, deltaTime);
  camera.SetPosition(Lerp(camera.position(), movePosition, Follow(deltaTime)));
  if (auto* c = FindCamera(camera)) UpdateFOV(*c);
}

void OrthoZoom::UpdateCamera(Transform* target, Transform& camera, Transform* pivot, float deltaTime) {
  if (!target) return;
  MovePivot(pivot, deltaTime);
  AimFixed(camera, deltaTime);
  camera.SetPosition(Lerp(camera.position(), target->position(), Follow(deltaTime)));
  // Zooms by orthographic size in place of the field of view that the other states adjust.
  if (auto* c = FindCamera(camera)) ZoomInOrtho(startZoom, EndZoom, zoomSpeed, *c);
}
