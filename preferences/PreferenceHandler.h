#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "preferences/Preference.h"

// Every preference the game keeps outside the persisted variables: key, default and, for a number,
// the range a usable value lies in (speeds and scales above zero, angles within a turn, flags 0 or 1).
// They share the store with the persisted variables; no setter flushes (SavePrefs does, and so
// does any integer or boolean write of a persisted variable).
class PreferenceHandler {
 public:
  static constexpr IntPreference NoAds{"NoAds", 0, 0, 1};
  static constexpr IntPreference PowerupTutorial{"PowerupTutorial", 0, 0, 1};
  static constexpr IntPreference DailyGiftTutorial{"DailyGiftTutorial", 0, 0, 1};
  static constexpr IntPreference DirectlyInGameplay{"DirectlyInGameplay", 0, 0, 1};
  static constexpr IntPreference MenuFirstTime{"MenuFirstTime", 0, 0, 1};
  static constexpr IntPreference ColourVisionAid{"ColourVisionAid", 0, 0, 1};  // shapes beside the kinds' colours
  static constexpr FloatPreference SoundVolume{"SoundVolume", 1.f, 0.f, 1.f};
  static constexpr TextPreference remoteLevelSequence{"LevelSequence", "1,4,4,3,2,4,1,3,2"};
  static constexpr TextPreference PlayerProgress{"PlayerProgress", ""};
  static constexpr TextPreference NewBombsInLevel{"NewBombsInLevel", ""};
  static constexpr FloatPreference XClampXAxis{"XClampXAxis", 0.f, -360.f, 360.f};
  static constexpr FloatPreference XClampYAxis{"XClampYAxis", 0.f, -360.f, 360.f};
  static constexpr FloatPreference ZClampXAxis{"ZClampXAxis", 0.f, -360.f, 360.f};
  static constexpr FloatPreference ZClampYAxis{"ZClampYAxis", 0.f, -360.f, 360.f};
  static constexpr FloatPreference CameraOrthoHeight{"CameraOrthoHeight", 0.f, 0.f, 1000.f};
  static constexpr FloatPreference CameraXPos{"CameraXPos", 0.f, -1000.f, 1000.f};
  static constexpr FloatPreference CameraYPos{"CameraYPos", 0.f, -1000.f, 1000.f};
  static constexpr FloatPreference CameraZPos{"CameraZPos", 0.f, -1000.f, 1000.f};
  static constexpr FloatPreference CameraXRot{"CameraXRot", 0.f, -360.f, 360.f};
  static constexpr FloatPreference CameraYRot{"CameraYRot", 0.f, -360.f, 360.f};
  static constexpr FloatPreference CameraZRot{"CameraZRot", 0.f, -360.f, 360.f};
  // The settings screen's field of view; CameraFOV below is the tuning panel's, a separate key.
  static constexpr FloatPreference CameraFov{"CameraFov", 60.f, 1.f, 179.f};
  static constexpr IntPreference AdsDelay{"AdsDelay", 30, 0, 86400};
  static constexpr BoolPreference IsCameraOrtho{"IsCameraOrtho", false};
  static constexpr IntPreference CurrentSoundIndex{"CurrentSoundIndex", 0, 0, 9999};
  static constexpr TextPreference CurrentSoundName{"CurrentSoundName", ""};
  static constexpr FloatPreference ProjectileAngle{"ProjectileAngle", 14.f, -89.f, 89.f};
  static constexpr FloatPreference ProjectilePos{"ProjectilePos", 14.f, 0.f, 100.f};
  static constexpr FloatPreference CameraFOV{"CameraFOV", 60.f, 1.f, 179.f};
  static constexpr FloatPreference ScaryChildScale{"ScaryChildScale", 8.f, 0.1f, 100.f};
  static constexpr IntPreference EnemySpeed{"EnemySpeed", 14, 0, 720};
  static constexpr FloatPreference PlayerSpeed{"PlayerSpeed", 5.f, 1.f, 20.f};
  static constexpr FloatPreference BotSpeed{"BotSpeed", 4.f, 1.f, 20.f};
  static constexpr FloatPreference CameraAdjustmentY{"CameraAdjustmentY", 1.4f, -10.f, 10.f};
  static constexpr FloatPreference CameraAdjustmentZ{"CameraAdjustmentZ", -3.6f, -20.f, 20.f};
  static constexpr BoolPreference LineGuardToggle{"LineGuardToggle", true};
  static constexpr BoolPreference PlayerArmedAfterHit{"PlayerArmedAfterHit", true};
  static constexpr BoolPreference Obstacles{"Obstacles", false};

  // Commits every pending write of the store to disk; false when that failed (the values stay
  // and the next flush tries again).
  static bool SavePrefs();

  // The store itself, for keys that components use directly (see PrefKeys) and the device id.
  // An absent key, or one that holds another type, answers the default.
  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static float GetFloat(const std::string& key, float defaultValue = 0.f);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& defaultValue = {});
  static void SetString(const std::string& key, const std::string& value);

  // The remote configuration's part of the preferences, applied when the analytics service says
  // its values have arrived. `remoteValue` gives a delivered value as text, or nothing when that
  // key wasn't delivered. AdsDelay := "AdsDelay" (missing: "20"); IsCameraOrtho := "IsCameraOrtho"
  // (missing: "0") equals 1. A value that is not a decimal integer leaves its preference as it
  // was and is logged; the other value is still applied. True when both were applied.
  using RemoteValue = std::function<std::optional<std::string>(const std::string& key)>;
  static bool ApplyRemoteConfig(const RemoteValue& remoteValue);

  // A decimal integer in 32 bits: optional surrounding blanks, an optional sign, digits.
  static std::optional<int> ParseDecimalInt(std::string_view text);
};

// Keys that components read and write directly, without a PreferenceHandler property.
struct PrefKeys {
  static constexpr IntPreference Booster{"Booster", 3, 1, 60};
  static constexpr IntPreference CoolDown{"CoolDown", 5, 0, 60};
  // "True" or "False".
  static constexpr TextPreference PlayerArmed{"PlayerArmed", ""};
  static constexpr TextPreference IsUserEnter{"IsUserEnter", ""};
  static constexpr IntPreference DumbAICount{"DumbAICount", 0, 0, 100};
  static constexpr IntPreference AvgAICount{"AvgAICount", 0, 0, 100};
  static constexpr IntPreference IntelliAICount{"IntelliAICount", 0, 0, 100};
  // The detection zone fires on its own only when this is exactly "True".
  static constexpr TextPreference AutoFire{"AutoFire", ""};
  // Written once by the device-identifier utility with the platform's id; absent until then.
  static constexpr const char* deviceid = "deviceid";
};
