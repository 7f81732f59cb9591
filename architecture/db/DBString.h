#pragma once
#include <string>

#include "architecture/db/IDBVariable.h"
#include "architecture/variables/String.h"

namespace BaseArchitecture::Variables {

// A String kept in the preference store under Key. Writes are not flushed on their own: they
// reach the disk with the store's next flush. Authored fields: those of String, plus "Key".
class DBString : public String, public IDBVariable {
 public:
  std::string Key;

  void SetValue(std::string value) override;
  void SetValue(const String& other) override;

  // A std::string sets the value; anything else changes nothing.
  void Update(const std::any& value) override;
  std::any GetValueObject() const override { return Value; }

  void Refresh() { Load(); }

  void Deserialize(const engine::AssetReader& r) override;
  void OnLoad() override { Load(); }

 protected:
  void Save();
  void Load();

 private:
  bool warnedEmptyKey_ = false;
};

}  // namespace BaseArchitecture::Variables
