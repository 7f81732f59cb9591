/*
 * Converts popup and scene values to names and back through two tables indexed by the enum's
 * number. Parsing scans for an exact, case-sensitive match and gives nullopt when there is none.
 */
#include "frontend/PopupName.h"

#include <array>

namespace {
// The order must follow PopupName: entry 8 is "Shop" because PopupName::Shop is 8. A shifted entry
// would make ShowPopup ask for another popup's template.
constexpr std::array<std::string_view, 16> kPopups = {
    "MainMenu", "Abilities", "MatchMaking", "CountDown",   "GamePlay",  "Pause",   "Settings",      "LevelEnd",
    "Shop",     "CharacterCustomization",   "EditName",    "LoadingScreen",         "DailyReward", "RateUs",
    "OnboardingEnd", "CharacterReward"};
constexpr std::array<std::string_view, 5> kScenes = {"Splash", "MainMenu", "Blastara", "BlastaraOnBoarding",
                                                     "WinFailScene"};
}  // namespace

std::string_view PopupNameText(PopupName p) {
  // A negative value becomes a huge size_t, so the single upper check covers both ends.
  auto i = size_t(p);
  return i < kPopups.size() ? kPopups[i] : std::string_view{};
}

std::optional<PopupName> ParsePopupName(std::string_view name) {
  for (size_t i = 0; i < kPopups.size(); ++i)
    if (kPopups[i] == name) return PopupName(int(i));
  return std::nullopt;
}

std::string_view LoadSceneText(LoadScene s) {
  auto i = size_t(s);
  return i < kScenes.size() ? kScenes[i] : std::string_view{};
}

std::optional<LoadScene> ParseLoadScene(std::string_view name) {
  for (size_t i = 0; i < kScenes.size(); ++i)
    if (kScenes[i] == name) return LoadScene(int(i));
  return std::nullopt;
}
