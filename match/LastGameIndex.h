#pragma once
#include "engine/core/Assets.h"

// A plain integer asset that keeps its value for the whole run (no reset on load).
class LastGameIndex : public engine::DataAsset {
 public:
  int Value = 0;

  int GetValue() const { return Value; }
  void SetValue(int value) { Value = value; }
  void ApplyChange(int amount) { Value += amount; }

  void Deserialize(const engine::AssetReader& r) override { r.Read("Value", Value); }
};
