/*
 * Holds a shared 3D vector that can be set or moved by an offset. The class sits in the global
 * namespace, hence the qualified base.
 */
#pragma once
#include "architecture/variables/ValueVariable.h"
#include "engine/core/Math.h"

class Vector3Shared : public BaseArchitecture::Variables::ValueVariable<engine::Vec3> {
 public:
  engine::Vec3 GetValue() const { return Value; }
  virtual void SetValue(engine::Vec3 value) { Value = value; }
  virtual void SetValue(const Vector3Shared& other) { Value = other.Value; }
  virtual void ApplyChange(engine::Vec3 amount) { Value += amount; }
  virtual void ApplyChange(const Vector3Shared& other) { Value += other.Value; }
};
