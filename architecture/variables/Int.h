/*
 * Holds a shared whole number that can be set or shifted, with virtual accessors for subclasses to
 * override.
 */
#pragma once
#include <cstdint>

#include "architecture/variables/ValueVariable.h"

namespace BaseArchitecture::Variables {

class Int : public ValueVariable<int> {
 public:
  virtual int GetValue() { return Value; }
  virtual void SetValue(int value) { Value = value; }
  virtual void SetValue(const Int& other) { Value = other.Value; }
  // Wraps at 32 bits like the platform's integers.
  virtual void ApplyChange(int amount) { Value = int(uint32_t(Value) + uint32_t(amount)); }
  // Goes through the int overload, so the wrapping and a subclass's override of it apply here too.
  virtual void ApplyChange(const Int& other) { ApplyChange(other.Value); }
};

}  // namespace BaseArchitecture::Variables
