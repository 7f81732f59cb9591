#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine::ui {
class Image;
}

// The splash: switched on once the ad service is up (by the consent component), it reveals the
// splash items and loads the next scene behind a loading bar shown for at least two seconds.
class GDPRHandler : public engine::Component {
 public:
  static constexpr float kMinLoadingTime = 2.f;

  std::vector<engine::Ref<engine::GameObject>> splashItems;
  engine::Ref<engine::ui::Image> loadingBarImage;

  void Start() override;
  // Reveals the splash items and starts loading (the end of the start-up).
  void OnConsentFetched();
  // The scene the splash leads to: the menu once the first-play onboarding is done, else the
  // onboarding (the menu when this build has none).
  static std::string NextScene(engine::Runtime& rt);
  bool loading() const { return loading_; }

 private:
  engine::Routine StartUp();
  bool loading_ = false;
};
