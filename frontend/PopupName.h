#pragma once
#include <optional>
#include <string_view>

// The popups; a member's name is also its template's name under "Popups/".
enum class PopupName {
  MainMenu = 0,
  Abilities = 1,
  MatchMaking = 2,
  CountDown = 3,
  GamePlay = 4,
  Pause = 5,
  Settings = 6,
  LevelEnd = 7,
  Shop = 8,
  CharacterCustomization = 9,
  EditName = 10,
  LoadingScreen = 11,
  DailyReward = 12,
  RateUs = 13,
  OnboardingEnd = 14,
  CharacterReward = 15,
};

// The member's name ("Shop"); empty for a value outside the enumeration.
std::string_view PopupNameText(PopupName p);
std::optional<PopupName> ParsePopupName(std::string_view name);

// The scenes; a scene is loaded by the member's name and its build index is the value.
enum class LoadScene {
  Splash = 0,
  MainMenu = 1,
  Blastara = 2,
  BlastaraOnBoarding = 3,
  WinFailScene = 4,
};

std::string_view LoadSceneText(LoadScene s);
std::optional<LoadScene> ParseLoadScene(std::string_view name);
