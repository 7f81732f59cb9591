#pragma once
#include <any>

namespace BaseArchitecture::Variables {

// A persisted variable as DBManager sees it: set from a loosely typed value, read back as one.
// The loosely typed value is std::any; integers arrive as int or int64_t, floats as float or
// double, text as std::string, switches as bool.
// The read-back is GetValueObject() because every variable already has a typed GetValue().
class IDBVariable {
 public:
  // A variable that goes away leaves DBManager's registry, so the registry never points at it.
  virtual ~IDBVariable();
  virtual void Update(const std::any& value) = 0;
  virtual std::any GetValueObject() const = 0;
};

}  // namespace BaseArchitecture::Variables
