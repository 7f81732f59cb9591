/*
 * Holds a shared 2D vector that can be set or moved by an offset; ApplyChange adds to Value
 * directly, so an overridden SetValue does not see the change.
 */
#pragma once
#include "architecture/variables/ValueVariable.h"
#include "engine/core/Math.h"

namespace BaseArchitecture::Variables {

class Vector2Shared : public ValueVariable<engine::Vec2> {
 public:
  engine::Vec2 GetValue() const { return Value; }
  virtual void SetValue(engine::Vec2 value) { Value = value; }
  virtual void SetValue(const Vector2Shared& other) { Value = other.Value; }
  virtual void ApplyChange(engine::Vec2 amount) { Value += amount; }
  virtual void ApplyChange(const Vector2Shared& other) { Value += other.Value; }
};

}  // namespace BaseArchitecture::Variables
