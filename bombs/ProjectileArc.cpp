/*
 * Draws the predicted throw as a line. The points are computed in a flat plane, laid along the
 * object's local z axis, and the object is then turned toward the throw direction.
 */
#include "bombs/ProjectileArc.h"

#include "bombs/ProjectileMath.h"
#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"

using namespace engine;

void ProjectileArc::Bind() {
  // UpdateArc can come before Awake, so both bind. Doing it once matters: a later pass could take
  // errorColor from the line as its initial colour.
  if (bound_) return;
  bound_ = true;
  if (!lineRenderer) lineRenderer = GetComponent<LineRenderer>();
  if (lineRenderer) initialColor = lineRenderer->startColor;
}

void ProjectileArc::Awake() { Bind(); }

void ProjectileArc::UpdateArc(float speed, float distance, float gravity, float angle, Vec3 direction, bool valid) {
  if (unseen_.skipped(runtime())) return;
  Bind();
  if (!lineRenderer) return;
  auto pts = ProjectileMath::ProjectileArcPoints(iterations, speed, distance, gravity, angle);
  lineRenderer->useWorldSpace = false;
  lineRenderer->SetPositionCount(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) lineRenderer->SetPosition(i, Vec3(0, pts[i].y, pts[i].x));
  Vec3 flat(direction.x, 0, direction.z);
  // A direction with no horizontal part keeps the old rotation, as normalizing a zero vector gives
  // NaN.
  if (glm::length(flat) > 1e-5f) transform().SetRotation(math::LookRotation(glm::normalize(flat), math::Up()));
  const Color c = valid ? initialColor : errorColor;
  lineRenderer->startColor = c;
  lineRenderer->endColor = Color(c.r, c.g, c.b, c.a * endAlpha);
  const bool shown = !shownWhen || shownWhen();
  if (lineRenderer->enabled() != shown) lineRenderer->SetEnabled(shown);
}
