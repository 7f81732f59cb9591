#pragma once
#include <string>

#include "architecture/variables/ValueVariable.h"

namespace BaseArchitecture::Variables {

// Text; "no text" is the empty string.
class String : public ValueVariable<std::string> {
 public:
  const std::string& GetValue() const { return Value; }
  virtual void SetValue(std::string value) { Value = std::move(value); }
  virtual void SetValue(const String& other) { Value = other.Value; }
};

}  // namespace BaseArchitecture::Variables
