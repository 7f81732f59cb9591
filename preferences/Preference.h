#pragma once
#include <climits>
#include <string>
#include <string_view>

// One named preference: a fixed key, the value read when the key is absent and, for numbers, the
// range a usable value lies in. Reads and writes go to the process's preference store; writes are
// not flushed (PreferenceHandler::SavePrefs).
// Used like a property: `PreferenceHandler::MenuFirstTime = 1;`, `if (PreferenceHandler::NoAds == 1)`.
//
// A stored number outside its range (a speed of 0, NaN, a hand-edited 1e30) would break whatever
// reads it, so it reads as the default; the store is given the default and one log line names
// the value that was there. A setter keeps what it writes inside the range the same way.

// An int or a float kept in its range.
template <typename T>
class RangedPreference {
 public:
  constexpr RangedPreference(const char* key, T defaultValue, T min, T max)
      : key(key), defaultValue(defaultValue), min(min), max(max) {}
  T Get() const;
  void Set(T value) const;
  // NaN is never accepted; the range is finite, so neither is an infinity.
  bool Accepts(T value) const { return value >= min && value <= max; }
  // The nearest value inside the range; NaN gives the default.
  T Clamp(T value) const {
    if (!(value == value)) return defaultValue;
    return value < min ? min : value > max ? max : value;
  }
  operator T() const { return Get(); }
  const RangedPreference& operator=(T value) const {
    Set(value);
    return *this;
  }
  const char* const key;
  const T defaultValue;
  const T min, max;
};
using IntPreference = RangedPreference<int>;
using FloatPreference = RangedPreference<float>;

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
