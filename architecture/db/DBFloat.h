#pragma once
#include <cfloat>
#include <string>

#include "architecture/db/IDBVariable.h"
#include "architecture/variables/Float.h"

namespace BaseArchitecture::Variables {

// A Float kept in the preference store under Key. Writes are not flushed on their own: they reach
// the disk with the store's next flush. Authored fields: those of Float, plus "Key", "Min" and "Max".
class DBFloat : public Float, public IDBVariable {
 public:
  std::string Key;
  // The range a stored value must lie in to be used (authored "Min", "Max"); one outside it, NaN
  // and the infinities included, loads as DefaultValue, which is saved over it.
  float Min = -FLT_MAX, Max = FLT_MAX;

  void SetValue(float value) override;
  void SetValue(const Float& other) override;
  void ApplyChange(float amount) override;
  void ApplyChange(const Float& other) override;

  // A float sets the value, a double sets it rounded to float; anything else changes nothing.
  void Update(const std::any& value) override;
  std::any GetValueObject() const override { return Value; }

  void Save();
  void Load();

  void Deserialize(const engine::AssetReader& r) override;
  void OnLoad() override { Load(); }

 private:
  bool warnedEmptyKey_ = false;
};

}  // namespace BaseArchitecture::Variables
