#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightShadows { None, Hard, Soft };

// The sun: shines along its object's +Z. The brightest enabled light is the one drawn.
class Light : public Component {
 public:
  Color color{1.f, 0.96f, 0.88f, 1.f};
  float intensity = 1.f;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.75f;  // 0 = shadows invisible, 1 = only ambient in shadow
  float shadowDistance = 40.f;   // side of the shadowed square around the view focus, metres
  float shadowBias = 0.03f;      // metres a surface may sit in front of its own shadow

  Vec3 direction() const;  // unit vector the light travels along
  static const std::vector<Light*>& All();
  static Light* Sun();     // the light the renderer uses; null when none

  void OnEnable() override;
  void OnDisable() override;
};

// Scene-wide look, read by the renderer each frame.
struct RenderSettings {
  static Color ambientLight;         // added to every lit surface
  static float ambientIntensity;
  static Color skyTop, skyHorizon;   // gradient for cameras clearing to the sky
  static bool fog;
  static Color fogColor;
  static float fogStart, fogEnd;
  static void Reset();
};

}  // namespace engine
