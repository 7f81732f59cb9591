#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/window/Presentation.h"

namespace engine {
class LineRenderer;
}

// The predicted path of the next throw, drawn as a line in its object's frame (only drawn: the
// throw itself is solved by the weapon, so a run nobody watches skips it).
class ProjectileArc : public engine::Component {
 public:
  int iterations = 20;
  engine::Color errorColor{1.f, 0.2f, 0.15f, 0.9f};
  engine::Color initialColor = engine::Color::White();
  bool bot = false;
  engine::LineRenderer* lineRenderer = nullptr;
  // When set, the line is drawn only while this says so (a bot shows its arc while it takes aim);
  // the path is solved either way.
  std::function<bool()> shownWhen;
  // The line's far end carries this share of its colour's alpha (a fading tail when below 1).
  float endAlpha = 1.f;

  void Awake() override;
  void UpdateArc(float speed, float distance, float gravity, float angle, engine::Vec3 direction, bool valid);

 private:
  void Bind();
  bool bound_ = false;
  engine::PresentationGate unseen_;
};
