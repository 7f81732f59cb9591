#pragma once
#include <memory>

#include "architecture/variables/Vector3Shared.h"
#include "engine/core/Assets.h"

// Writes the direction of the device's acceleration into a shared 3D variable.
class GyroInput : public engine::DataAsset {
 public:
  std::shared_ptr<::Vector3Shared> Vector3Shared;

  void Deserialize(const engine::AssetReader& r) override;
  // Zero when the device reports no acceleration.
  void UpdateGyroInput();
};
