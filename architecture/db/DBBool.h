#pragma once
#include <string>

#include "architecture/db/IDBVariable.h"
#include "architecture/variables/Bool.h"

namespace BaseArchitecture::Variables {

// A Bool kept in the preference store under Key as the integer 1 or 0 (read back as true only
// for exactly 1); written and flushed on every set. Authored fields: those of Bool, plus "Key".
class DBBool : public Bool, public IDBVariable {
 public:
  std::string Key;

  void SetValue(bool value) override;
  void SetValue(const Bool& other) override;

  // An int or int64_t sets value == 1, a bool sets itself; anything else saves the current
  // value again.
  void Update(const std::any& value) override;
  // The integer 1 or 0.
  std::any GetValueObject() const override { return Value ? 1 : 0; }

  void Save();
  void Load();

  void Deserialize(const engine::AssetReader& r) override;
  void OnLoad() override { Load(); }

 private:
  bool warnedEmptyKey_ = false;
};

}  // namespace BaseArchitecture::Variables
