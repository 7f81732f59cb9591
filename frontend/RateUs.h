#pragma once
// The rating prompt: the popup that sends the player to the game's store page, and the spawner
// that opens it on the menu every fifth level once enough time has passed.
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "utilities/CustomUtilities.h"

namespace BaseArchitecture::Variables {
class DBInt;
class DBString;
class DBBool;
}  // namespace BaseArchitecture::Variables

// The prompt's settings, authored in assets/data/RateUs.json.
class RateUsSettings : public engine::DataAsset {
 public:
  std::string gameAndroidLink;
  int timeInSeconds = 86400;
  int requiredLevel = 5;
  void Deserialize(const engine::AssetReader& r) override;
};

// The rating popup ("Popups/RateUs").
class RateUs : public engine::Component {
 public:
  static constexpr const char* kLinkFailedToast = "Could not open the store";

  std::string gameAndroidLink;

  void Start() override;
  void OnRateUsBtnPressed();
  void Close();

 private:
  bool closing_ = false;
};

class RateUsPopUpSpawner : public engine::Component {
 public:
  static constexpr const char* kInvalidTime = "Invalid time format in timeLastPopupString.";
  // Where a stored time that did not read is kept, so re-arming the prompt loses nothing.
  static constexpr const char* kUnreadableKey = "timeLastPopupString.unreadable";

  std::shared_ptr<BaseArchitecture::Variables::DBInt> currentLevel;
  std::shared_ptr<BaseArchitecture::Variables::DBString> timeLastPopupString;
  int timeInSeconds = 86400;
  int requiredLevel = 5;  // no prompt below this level
  std::shared_ptr<BaseArchitecture::Variables::DBBool> isRateUsShown;
  std::shared_ptr<BaseArchitecture::Variables::DBString> timeLastPopup;

  void Start() override;

  // The start-up decision: arms the prompt on the first run, re-arms it when the stored time
  // does not read, and stores the time again when the prompt is due. True when it is due.
  bool ShouldShowPrompt();
  bool CheckTime();

  // The prompt's date-time text and its reading (UTC, "YYYY-MM-DD HH:MM:SS").
  static std::string FormatTime(CustomUtilities::DateTime t);
};
