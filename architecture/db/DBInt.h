#pragma once
#include <climits>
#include <string>

#include "architecture/db/IDBVariable.h"
#include "architecture/variables/Int.h"

namespace BaseArchitecture::Variables {

// An Int kept in the preference store under Key: loaded when its asset loads, written (and
// flushed) on every change. Authored fields: those of Int, plus "Key", "Min" and "Max".
class DBInt : public Int, public IDBVariable {
 public:
  std::string Key;
  // The range a stored value must lie in to be used (authored "Min", "Max"); one outside it loads
  // as DefaultValue, which is saved over it.
  int Min = INT_MIN, Max = INT_MAX;

  const std::string& GetKey() const { return Key; }
  void SetKey(std::string key) { Key = std::move(key); }
  const std::string& key() const { return Key; }

  void SetValue(int value) override;
  void SetValue(const Int& other) override;
  void ApplyChange(int amount) override;
  void ApplyChange(const Int& other) override;

  // An int or int64_t sets the value (an int64_t outside 32 bits throws std::overflow_error);
  // anything else saves the current value again.
  void Update(const std::any& value) override;
  std::any GetValueObject() const override { return Value; }

  void Save();
  void Load();
  void Refresh() { Load(); }

  void Deserialize(const engine::AssetReader& r) override;
  void OnLoad() override { Load(); }

 private:
  bool warnedEmptyKey_ = false;
};

}  // namespace BaseArchitecture::Variables
