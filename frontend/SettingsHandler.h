#pragma once
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine::ui {
class Text;
}
namespace BaseArchitecture {
namespace Events {
class GameEventWithBool;
}
namespace Variables {
class DBBool;
}
}  // namespace BaseArchitecture

// The links the settings popup opens, authored in assets/data/SettingsLinks.json.
class SettingsLinks : public engine::DataAsset {
 public:
  std::string privacyPolicyUrl;
  void Deserialize(const engine::AssetReader& r) override;
};

// The settings popup: the music and sound switches, the build version, the privacy policy and
// the player's ad consent. A switch acts and is stored the moment it is pressed.
class SettingsHandler : public engine::Component {
 public:
  static constexpr const char* kLinkFailedToast = "Could not open the link";

  engine::Ref<engine::GameObject> musicOff, soundOff;
  engine::Ref<engine::GameObject> colourAidOff;  // shapes beside colours for bombs, pads and rings
  std::shared_ptr<BaseArchitecture::Variables::DBBool> music, sound;
  engine::Ref<engine::ui::Text> buildVersion;
  engine::Ref<engine::ui::Text> consentState;  // what the ad service holds now
  std::shared_ptr<BaseArchitecture::Events::GameEventWithBool> menuCharacterToggle;
  std::string privacyPolicyUrl;
  // Opened over a paused match: music switched back on is the match's, not the menu's.
  bool inMatch = false;

  void OnEnable() override;
  void Update() override;

  void MusicControls();
  void SoundControl();
  void ColourAidControl();
  void OpenPrivacyPolicy();
  // Reopens the ad service's consent dialog; its answer reaches the service directly.
  void WithDrawConsent();
  void ActionAfterUpdateConsent(int consentStatus);
  void Close();

  bool awaitingConsent() const { return awaitingConsent_; }

 private:
  void ShowConsentState();
  bool awaitingConsent_ = false;
  bool closing_ = false;
};
