/*
 * Holds a shared number that can be set or shifted by an amount; ApplyChange writes Value
 * directly, so an overridden SetValue does not see it.
 */
#pragma once
#include "architecture/variables/ValueVariable.h"

namespace BaseArchitecture::Variables {

class Float : public ValueVariable<float> {
 public:
  float GetValue() const { return Value; }
  virtual void SetValue(float value) { Value = value; }
  virtual void SetValue(const Float& other) { Value = other.Value; }
  virtual void ApplyChange(float amount) { Value += amount; }
  virtual void ApplyChange(const Float& other) { Value += other.Value; }
};

}  // namespace BaseArchitecture::Variables
