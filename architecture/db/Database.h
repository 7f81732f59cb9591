#pragma once
#include <string>

#include "engine/core/Assets.h"

namespace BaseArchitecture::Variables {

// What persisted variables store through. Every operation is virtual so that a subclass can put
// another store behind it; this one uses the process's preference store (engine::Prefs).
// Integer and boolean writes flush at once; float and text writes wait for the next flush.
class Database : public engine::DataAsset {
 public:
  virtual bool HasKey(const std::string& key);
  // Commits every pending write to disk.
  virtual void Save();
  virtual void SetInt(const std::string& key, int value);
  virtual int GetInt(const std::string& key);
  virtual void SetFloat(const std::string& key, float value);
  virtual float GetFloat(const std::string& key);
  // Kept as the integer 1 or 0; true only when the stored integer is exactly 1.
  virtual void SetBool(const std::string& key, bool value);
  virtual bool GetBool(const std::string& key);
  virtual void SetString(const std::string& key, const std::string& value);
  virtual std::string GetString(const std::string& key);
};

}  // namespace BaseArchitecture::Variables
