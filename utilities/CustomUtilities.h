#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace CustomUtilities {

using DateTime = std::chrono::system_clock::time_point;  // UTC

// Text parsing, time formatting, epoch conversion and the device identifier.
class Utilities {
 public:
  // Total minutes and seconds, two digits each: 75 -> "01:15", 3599 -> "59:59", 3600 -> "60:00".
  static std::string TimeFromSeconds(int seconds);
  static DateTime TryParseDateTime(int64_t epochTime);
  // Whole seconds since 1970-01-01 UTC, cut toward zero.
  static int64_t ConvertDateToEpoch(DateTime dateTime);

  // "" and "-" give 0; other text must be a number in the invariant format, or std::invalid_argument
  // names it.
  static double ToDouble(std::string_view val);
  static float ToFloat(std::string_view val);
  // The part before the first '.' ("12.7" -> 12).
  static int ToInt(std::string_view val);
  static bool ToBool(std::string_view booleanString);

  // The preference "deviceid"; when absent, a hash of the platform's machine identifier (or a
  // random one), which is then stored there, so later calls agree even if the platform changes.
  static std::string GetDeviceId();

  static std::string ParseImageName(std::string_view val);
  static std::string ParseDialogues(std::string_view val);

  // Seams: the preference store and the platform identifier. Passing empty functions restores the
  // defaults (the preference store; /etc/machine-id).
  using PreferenceGet = std::function<std::optional<std::string>(const std::string& key)>;
  using PreferenceSet = std::function<void(const std::string& key, const std::string& value)>;
  static void SetPreferenceAccess(PreferenceGet get, PreferenceSet set);
  // Returns the raw platform identifier, empty when there is none.
  static void SetPlatformIdSource(std::function<std::string()> source);
};

}  // namespace CustomUtilities
