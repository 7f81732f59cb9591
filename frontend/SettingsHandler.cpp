#include "frontend/SettingsHandler.h"

#include "BlastaraVersion.h"
#include "architecture/db/DBBool.h"
#include "architecture/events/GameEventWithParam.h"
#include "audio/SoundManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"
#include "frontend/Toast.h"
#include "preferences/PreferenceHandler.h"
#include "services/AdService.h"
#include "services/AnalyticsHandler.h"

void SettingsLinks::Deserialize(const engine::AssetReader& r) { r.Require("privacyPolicyUrl", privacyPolicyUrl); }

namespace {
void Click() {
  if (auto* s = SoundManager::Instance) s->ButtonClickSound();
}
bool On(const std::shared_ptr<BaseArchitecture::Variables::DBBool>& b) { return b && b->Value; }
}  // namespace

void SettingsHandler::OnEnable() {
  if (auto* t = buildVersion.get()) t->text = std::string("v") + BLASTARA_VERSION;
  if (auto* g = musicOff.get()) g->SetActive(!On(music));
  if (auto* g = soundOff.get()) g->SetActive(!On(sound));
  if (auto* g = colourAidOff.get()) g->SetActive(PreferenceHandler::ColourVisionAid.Get() == 0);
  ShowConsentState();
  if (menuCharacterToggle) menuCharacterToggle->Raise(false);
  AnalyticsHandler::LogDesignEvent("Settings:Open");
}

void SettingsHandler::Update() {
  if (!awaitingConsent_) return;
  auto* ads = services::Ads();
  if (ads && ads->IsConsentFlowShowing()) return;
  awaitingConsent_ = false;
  ActionAfterUpdateConsent(ads && ads->IsUserConsentGiven() ? 1 : 0);
}

void SettingsHandler::ShowConsentState() {
  auto* t = consentState.get();
  if (!t) return;
  auto* ads = services::Ads();
  t->text = !ads ? "Ads: off in this build" : ads->IsUserConsentGiven() ? "Personalised ads: ON" : "Personalised ads: OFF";
}

void SettingsHandler::MusicControls() {
  Click();
  auto* off = musicOff.get();
  const bool turnOn = off ? off->activeSelf() : !On(music);
  if (off) off->SetActive(!turnOn);
  // A store that cannot be written keeps the value for this run and reports it; the switch acts anyway.
  if (music) music->SetValue(turnOn);
  auto* s = SoundManager::Instance;
  if (!s) return;
  if (!turnOn) s->StopMusic();
  else if (inMatch) s->PlayLastPlayerMusic(s->isLastPlayer);
  else s->PlayMusic();
}

void SettingsHandler::SoundControl() {
  Click();
  auto* off = soundOff.get();
  const bool turnOn = off ? off->activeSelf() : !On(sound);
  if (off) off->SetActive(!turnOn);
  if (sound) sound->SetValue(turnOn);
  if (!turnOn)
    if (auto* s = SoundManager::Instance) s->StopSound();
}

void SettingsHandler::ColourAidControl() {
  Click();
  const bool turnOn = PreferenceHandler::ColourVisionAid.Get() == 0;
  if (auto* off = colourAidOff.get()) off->SetActive(!turnOn);
  PreferenceHandler::ColourVisionAid.Set(turnOn ? 1 : 0);
  PreferenceHandler::SavePrefs();
}

void SettingsHandler::OpenPrivacyPolicy() {
  Click();
  AnalyticsHandler::LogDesignEvent("Settings:PrivacyPolicyOpened");
  std::string why;
  if (privacyPolicyUrl.empty()) why = "no privacy-policy address is set";
  else if (engine::Application::OpenURL(privacyPolicyUrl, &why)) return;
  engine::Log::Warningf("[Settings] cannot open the privacy policy '{}': {}", privacyPolicyUrl, why);
  Toast::Show(kLinkFailedToast);
}

void SettingsHandler::WithDrawConsent() {
  Click();
  auto* ads = services::Ads();
  if (!ads) {
    Toast::Show("Ads are off in this build");
    return;
  }
  ads->ShowConsentFlowForExistingUser();
  awaitingConsent_ = ads->IsConsentFlowShowing();
}

void SettingsHandler::ActionAfterUpdateConsent(int consentStatus) {
  engine::Log::Infof("[Settings] personalised ads {}", consentStatus ? "allowed" : "declined");
  AnalyticsHandler::LogDesignEvent("Settings:ConsentUpdated");
  ShowConsentState();
  // Closing the way Close does, so the menu gets its character back.
  if (closing_) return;
  closing_ = true;
  if (menuCharacterToggle) menuCharacterToggle->Raise(true);
  runtime().Destroy(&gameObject());
}

void SettingsHandler::Close() {
  if (closing_) return;
  closing_ = true;
  Click();
  if (menuCharacterToggle) menuCharacterToggle->Raise(true);
  runtime().Destroy(&gameObject());
  AnalyticsHandler::LogDesignEvent("Settings:Closed");
}
