/*
 * Holds a shared true/false value whose setters are virtual, so that a subclass can react to each
 * set.
 */
#pragma once
#include "architecture/variables/ValueVariable.h"

namespace BaseArchitecture::Variables {

class Bool : public ValueVariable<bool> {
 public:
  Bool() = default;
  bool GetValue() const { return Value; }
  virtual void SetValue(bool value) { Value = value; }
  virtual void SetValue(const Bool& other) { Value = other.Value; }
};

}  // namespace BaseArchitecture::Variables
