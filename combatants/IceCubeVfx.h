#pragma once
#include <string>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class MeshRenderer;
}

// The ice block shown around a frozen combatant.
class IceCubeVfx : public engine::Component {
 public:
  engine::Ref<engine::GameObject> iceCubeVfx;
  void SetPosAndScale(bool enable);
};

// Per-renderer material values, written to the renderer as one block.
struct MaterialPropertyBlock {
  std::unordered_map<std::string, float> floats;
  void SetFloat(const std::string& name, float v) { floats[name] = v; }
  float GetFloat(const std::string& name, float fallback = 0) const {
    auto it = floats.find(name);
    return it == floats.end() ? fallback : it->second;
  }
};

// Fades the ice block in. The ice material reads "_Opacity" on a -1 (clear) .. 0 (solid) scale;
// ApplyIceOpacity turns that into the renderer's 0..1 opacity factor.
class SetFreezeVfxOpacity : public engine::Component {
 public:
  static inline const std::string OpacityPropertyID = "_Opacity";
  MaterialPropertyBlock propertyBlock;
  engine::MeshRenderer* objectRenderer = nullptr;
  engine::RoutineHandle changeOpacityOverTimeCache;
  float duration = 0.35f;

  void Start() override;
  void OnEnable() override;
  engine::Routine ChangeOpacityOverTime(float start, float end, float seconds);
  static void ApplyIceOpacity(engine::MeshRenderer& r, float opacity);

 private:
  bool started_ = false;
};
