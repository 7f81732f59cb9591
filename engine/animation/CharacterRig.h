#pragma once
// Procedural low-poly characters: a bone hierarchy of primitive meshes posed by the character
// animator controller.
//
// Parameters: floats "Speed", "MotionSpeed"; bools "Grounded", "Jump", "FreeFall", "HoldBomb",
// "WinDance", "Callout"; triggers "ThrowBomb", "Hit", "Die", "Revive", "Fall".
// Base layer states: "Locomotion" (Idle/Walk/Run by "Speed"), "JumpStart", "InAir", "JumpLand",
// "Hit", "Die", "Revive", "Fall", "WinDance", "Callout". Arms layer: "Empty", "HoldBomb", "Throw".
// Events: "Footstep" from the walk and run clips, "Land" from the landing clip.
#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Math.h"

namespace engine {
class Runtime;
class GameObject;
class Transform;
}  // namespace engine

namespace engine::animation {

enum class Accessory { None, Cap, Crown, Horns, Halo, Antenna, Bow, TopHat };

struct CharacterLook {
  std::string name = "Character";
  Color body{0.25f, 0.55f, 0.95f};
  Color skin{1.0f, 0.82f, 0.66f};
  Color limbs{0.2f, 0.25f, 0.35f};
  Color accent{1.0f, 0.8f, 0.2f};
  Accessory accessory = Accessory::None;
  float height = 1.0f;     // uniform scale of the model
  int overrideIndex = 0;   // which per-character clip set (dance, call-out style)
};

// The shared controller of every character.
ControllerPtr CharacterController();
// Clip overrides by index (0 = none); indices wrap around the available styles.
std::shared_ptr<const OverrideSet> CharacterOverrides(int index);
int CharacterOverrideCount();

// Builds a posed character under `parent` (or at the root): an object with an Animator whose rig
// holds the parts "Hips", "Spine", "Head", "ArmL", "ArmR", "HandL", "HandR", "LegL", "LegR",
// each with a MeshRenderer in the look's colours, plus a "HoldPoint" above the right hand for a
// carried bomb. Returns the character's root object.
GameObject* BuildCharacterRig(Runtime& rt, const CharacterLook& look, Transform* parent = nullptr);

// A handful of distinct looks for demos and bots.
CharacterLook PresetLook(int index);

}  // namespace engine::animation
