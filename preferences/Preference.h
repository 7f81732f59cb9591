#pragma once
#include <string>
#include <string_view>

// One named preference: a fixed key and the value read when the key is absent. Reads and writes
// go to the process's preference store; writes are not flushed (PreferenceHandler::SavePrefs).
// Used like a property: `PreferenceHandler::MenuFirstTime = 1;`, `if (PreferenceHandler::NoAds == 1)`.

class IntPreference {
 public:
  constexpr IntPreference(const char* key, int defaultValue) : key(key), defaultValue(defaultValue) {}
  int Get() const;
  void Set(int value) const;
  operator int() const { return Get(); }
  const IntPreference& operator=(int value) const {
    Set(value);
    return *this;
  }
  const char* const key;
  const int defaultValue;
};

class FloatPreference {
 public:
  constexpr FloatPreference(const char* key, float defaultValue) : key(key), defaultValue(defaultValue) {}
  float Get() const;
  void Set(float value) const;
  operator float() const { return Get(); }
  const FloatPreference& operator=(float value) const {
    Set(value);
    return *this;
  }
  const char* const key;
  const float defaultValue;
};

// Kept as the integer 1 or 0; reads true only when the stored integer is exactly 1.
class BoolPreference {
 public:
  constexpr BoolPreference(const char* key, bool defaultValue) : key(key), defaultValue(defaultValue) {}
  bool Get() const;
  void Set(bool value) const;
  operator bool() const { return Get(); }
  const BoolPreference& operator=(bool value) const {
    Set(value);
    return *this;
  }
  const char* const key;
  const bool defaultValue;
};

class TextPreference {
 public:
  constexpr TextPreference(const char* key, const char* defaultValue) : key(key), defaultValue(defaultValue) {}
  std::string Get() const;
  void Set(const std::string& value) const;
  operator std::string() const { return Get(); }
  const TextPreference& operator=(const std::string& value) const {
    Set(value);
    return *this;
  }
  friend bool operator==(const TextPreference& p, std::string_view text) { return p.Get() == text; }
  const char* const key;
  const char* const defaultValue;
};
