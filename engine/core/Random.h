#pragma once
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

// The one seedable source of randomness. Integer ranges exclude the upper bound; float ranges
// include both ends.
class Random {
 public:
  explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t Next();
  int Range(int minInclusive, int maxExclusive);     // max <= min answers min
  float Range(float minInclusive, float maxInclusive);
  float Value();                                     // [0, 1]
  Vec3 InsideUnitSphere();
  Vec2 InsideUnitCircle();
  Vec3 OnUnitSphere();

  // The runtime's source, used by game code (static helpers mirror the instance ones).
  static Random& Global();
  static int RangeInt(int a, int b) { return Global().Range(a, b); }
  static float RangeFloat(float a, float b) { return Global().Range(a, b); }
  static float Value01() { return Global().Value(); }

 private:
  uint64_t s_[4];
};

}  // namespace engine
