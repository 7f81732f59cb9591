/*
 * Moves preferences to and from the store that Prefs::Store() returns, and applies the two
 * remotely delivered settings. A ranged read checks the stored number, answers the default when it
 * is out of range and reports it; a ranged write clamps the number and clears that report. The
 * reports sit in one map shared by the int and float versions, guarded by a mutex. Written values
 * reach the disk when the store is flushed, for which SavePrefs asks.
 */
#include "preferences/PreferenceHandler.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"

using engine::Prefs;

namespace {
// The out-of-range value last reported per key, as its bits (NaN compares equal to itself here):
// a setting read every frame logs once, not every frame.
std::mutex reportedMutex;
std::map<std::string, uint64_t, std::less<>> reported;

template <typename T>
uint64_t Bits(T v) {
  // Starts at zero because a 4-byte int or float fills just part of it; the rest must be equal for
  // equal values to match.
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  return bits;
}

template <typename T>
void ReportOutOfRange(const char* key, T stored, T min, T max, T defaultValue) {
  {
    std::lock_guard lock(reportedMutex);
    auto [it, added] = reported.try_emplace(key, Bits(stored));
    // Just the latest bad value is remembered: 900, 900, 800 logs two lines, and a further 900
    // logs a third.
    if (!added && it->second == Bits(stored)) return;
    it->second = Bits(stored);
  }
  engine::Log::Warningf("[Prefs] \"{}\" holds {}, outside its range {} to {}; the default {} is used until a new value is set",
                        key, stored, min, max, defaultValue);
}

// Called on each ranged write, so a bad value that turns up again after it is logged again.
void ForgetReport(const char* key) {
  std::lock_guard lock(reportedMutex);
  if (auto it = reported.find(key); it != reported.end()) reported.erase(it);
}
}  // namespace

template <typename T>
T RangedPreference<T>::Get() const {
  T v;
  if constexpr (std::is_same_v<T, int>) v = Prefs::Store().GetInt(key, defaultValue);
  else v = Prefs::Store().GetFloat(key, defaultValue);
  if (Accepts(v)) return v;
  // The stored value stays as it is: only a new value replaces it.
  ReportOutOfRange(key, v, min, max, defaultValue);
  return defaultValue;
}

template <typename T>
void RangedPreference<T>::Set(T value) const {
  ForgetReport(key);
  // Clamp runs before the store sees the number: EnemySpeed set to 900 is stored as 720, and a NaN
  // float as the default.
  if constexpr (std::is_same_v<T, int>) Prefs::Store().SetInt(key, Clamp(value));
  else Prefs::Store().SetFloat(key, Clamp(value));
}

// The member bodies are in this file, so both versions are instantiated here for other files to
// link against.
template class RangedPreference<int>;
template class RangedPreference<float>;

bool BoolPreference::Get() const { return Prefs::Store().GetInt(key, defaultValue ? 1 : 0) == 1; }
void BoolPreference::Set(bool value) const { Prefs::Store().SetInt(key, value ? 1 : 0); }

std::string TextPreference::Get() const { return Prefs::Store().GetString(key, defaultValue); }
void TextPreference::Set(const std::string& value) const { Prefs::Store().SetString(key, value); }

bool PreferenceHandler::SavePrefs() { return Prefs::Store().Flush(); }

// These calls go straight to the store without a range: SetInt("EnemySpeed", 900) passes 900 on,
// and reading EnemySpeed then gives its default, 14.
bool PreferenceHandler::HasKey(const std::string& key) { return Prefs::Store().HasKey(key); }
int PreferenceHandler::GetInt(const std::string& key, int defaultValue) { return Prefs::Store().GetInt(key, defaultValue); }
void PreferenceHandler::SetInt(const std::string& key, int value) { Prefs::Store().SetInt(key, value); }
float PreferenceHandler::GetFloat(const std::string& key, float defaultValue) {
  return Prefs::Store().GetFloat(key, defaultValue);
}
void PreferenceHandler::SetFloat(const std::string& key, float value) { Prefs::Store().SetFloat(key, value); }
std::string PreferenceHandler::GetString(const std::string& key, const std::string& defaultValue) {
  return Prefs::Store().GetString(key, defaultValue);
}
void PreferenceHandler::SetString(const std::string& key, const std::string& value) {
  Prefs::Store().SetString(key, value);
}

std::optional<int> PreferenceHandler::ParseDecimalInt(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  size_t b = 0, e = text.size();
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  bool negative = false;
  if (b < e && (text[b] == '+' || text[b] == '-')) negative = text[b++] == '-';
  // Ends empty text and a lone sign; in "- 5" the blank after the sign fails the digit test below.
  if (b == e) return std::nullopt;
  long long v = 0;
  for (size_t i = b; i < e; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    v = v * 10 + (text[i] - '0');
    // Stops long input before v can overflow. The limit is 2147483648, one above INT_MAX, so that
    // "-2147483648" gets through; the same digits without the minus are refused after the loop.
    if (v > 1LL + INT_MAX) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < INT_MIN || v > INT_MAX) return std::nullopt;
  return static_cast<int>(v);
}

bool PreferenceHandler::ApplyRemoteConfig(const RemoteValue& remoteValue) {
  auto fetch = [&](const char* key, const char* fallback) {
    // An empty remoteValue function counts as nothing delivered, so both fallbacks are applied.
    std::optional<std::string> v = remoteValue ? remoteValue(key) : std::nullopt;
    return v ? *v : std::string(fallback);
  };
  bool all = true;

  std::string adsDelay = fetch("AdsDelay", "20");
  if (auto n = ParseDecimalInt(adsDelay)) {
    // The assignment clamps: "100000" is stored as 86400 and still counts as applied. An
    // undelivered key writes 20 over the stored value, not the preference's own default of 30.
    AdsDelay = *n;
  } else {
    all = false;
    engine::Log::Errorf("[RemoteConfig] \"AdsDelay\" is not a decimal integer: \"{}\"; AdsDelay stays {}", adsDelay,
                        AdsDelay.Get());
  }

  std::string ortho = fetch("IsCameraOrtho", "0");
  if (auto n = ParseDecimalInt(ortho)) {
    // Any other integer, such as "2", is applied as false and is not an error.
    IsCameraOrtho = *n == 1;
  } else {
    all = false;
    engine::Log::Errorf("[RemoteConfig] \"IsCameraOrtho\" is not a decimal integer: \"{}\"; IsCameraOrtho stays {}",
                        ortho, IsCameraOrtho.Get() ? "true" : "false");
  }
  return all;
}
