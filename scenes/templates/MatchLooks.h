#pragma once
// How the match reads on screen: bomb details, the colour-vision marks, ranges and view cones
// that fade with distance from the player, the player's glow through whatever hides it, and HUD
// pills that step aside for the statues. Presentation only; none of it is built without a screen.
#include <cstdint>
#include <vector>

#include "bombs/BombTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class GameObject;
class LineRenderer;
class MeshRenderer;
class Runtime;
class SpriteRenderer;
class Transform;
namespace ui {
class CanvasGroup;
class RectTransform;
}  // namespace ui
}  // namespace engine

namespace scenes {

// The colour-vision preference, read at most twice a second.
bool ColourAidOn();
// The shape that tells a bomb kind apart without its colour.
int KindMarkShape(BombTypes kind);  // a SpriteShape

// The range drawn around a combatant: a crisp rim and a faint band just inside it, nothing in
// the middle, so several ranges never bury the floor. `dashed`: the rim broken into dashes and
// the band hatched, the danger look of the colour-vision option.
uint64_t RangeTexture(bool dashed = false);

// Fuse and cap, frost crystals, or band and sting on a bomb body of radius `r` under `go`.
void AddBombDetails(engine::Runtime& rt, engine::GameObject* go, BombTypes kind, float r, bool thrown);
// A flat icon floating over `parent`, shown while the colour-vision option is on.
engine::GameObject* AddKindMark(engine::Runtime& rt, engine::Transform* parent, BombTypes kind, engine::Vec3 local,
                                float size);

// Shows its sprite only with the colour-vision option on.
class ColourAidMark : public engine::Component {
 public:
  void Update() override;
};

// Fades a range sprite with its owner's distance from the player (the player's own stays), and
// swaps to the dashed look for danger while the colour-vision option is on.
class RangeFade : public engine::Component {
 public:
  bool players = false;
  void Update() override;
  // 1 up close, 0 from `far` metres on.
  static float ByDistance(float distance, float nearFull = 7.f, float far = 20.f);

 private:
  engine::Ref<engine::GameObject> player_;
  float look_ = 0;
};

// The statue's view cone: its fill and outline fade with the player's distance, never below
// `floor`, since a cone is a threat wherever it is.
class ViewConeFade : public engine::Component {
 public:
  engine::Ref<engine::MeshRenderer> fill;
  engine::Ref<engine::LineRenderer> edge;
  float floor = 0.45f;
  void Update() override;

 private:
  engine::Ref<engine::GameObject> player_;
  float fillOpacity_ = -1, edgeAlpha_ = -1;
  float look_ = 0;
};

// Gives every opaque mesh under its object (dressing included, as it changes) a glow drawn where
// something nearer hides it.
class SeeThroughGlow : public engine::Component {
 public:
  engine::Color color{0.35f, 0.85f, 1.f, 0.75f};
  void Update() override;

 private:
  float next_ = 0;
};

// Fades the HUD pills a statue sits under, so the sentinel stays in view.
class PillsAvoidStatues : public engine::Component {
 public:
  std::vector<engine::Ref<engine::ui::RectTransform>> pills;
  void Update() override;

 private:
  std::vector<engine::Ref<engine::GameObject>> statues_;
  float nextLook_ = 0;
};

}  // namespace scenes
