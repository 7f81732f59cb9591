#pragma once
#include <deque>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine { class Runtime; }

namespace scenes {

// "AdsDemo": the ad service started as the splash starts it, with buttons to watch a rewarded ad
// (it pays demo coins only when watched to the end), show an interstitial, toggle the banner and
// reopen the privacy dialog. If nobody taps, the rewarded ad plays once by itself.
void RegisterAdsDemo(engine::Runtime& rt);

class AdsDemoPanel : public engine::Component {
 public:
  int coins = 0;
  float autoPlayAfter = 3;  // seconds after the rewarded ad is ready; <0 never
  std::deque<std::string> messages;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The buttons, as a tap reaches them.
  void WatchRewarded();
  void ShowInterstitial();
  void ToggleBanner();
  void PrivacyChoices();

  struct Button {
    const char* label;
    void (AdsDemoPanel::*action)();
    engine::Vec2 min{0}, max{0};
  };
  std::vector<Button> ButtonsFor(engine::Vec2 screen) const;

 private:
  void Say(std::string text);
  void Draw();
  int drawer_ = 0;
  bool tapped_ = false, autoPlayed_ = false, banner_ = false;
  float readyFor_ = 0;
};

}  // namespace scenes
