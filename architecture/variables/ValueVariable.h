#pragma once
#include "engine/core/Assets.h"

namespace BaseArchitecture::Variables {

// What every value variable shares: the value, its authored default and the load-time reset.
// Authored fields: "Value", "DefaultValue", "ResetToDefaultOnPlay".
template <class T>
class ValueVariable : public engine::DataAsset {
 public:
  T Value{};
  T DefaultValue{};
  bool ResetToDefaultOnPlay = true;

  operator T() const { return Value; }

  void Deserialize(const engine::AssetReader& r) override {
    r.Read("Value", Value);
    r.Read("DefaultValue", DefaultValue);
    r.Read("ResetToDefaultOnPlay", ResetToDefaultOnPlay);
  }
  // With ResetToDefaultOnPlay the run starts at DefaultValue; otherwise the stored Value stays.
  void OnLoad() override {
    if (ResetToDefaultOnPlay) Value = DefaultValue;
  }
};

}  // namespace BaseArchitecture::Variables
