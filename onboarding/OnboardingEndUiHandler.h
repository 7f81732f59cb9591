#pragma once
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "frontend/PopupName.h"

namespace BaseArchitecture::Variables {
class DBInt;
class Int;
}  // namespace BaseArchitecture::Variables
namespace engine {
class GameObject;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

// The popup at the end of each tutorial level: after level 1 it praises the player and offers
// level 2; after level 2 it hands over to the result scene, the onboarding done.
class OnboardingEndUiHandler : public engine::Component {
 public:
  static constexpr const char* kGoodJob = "Good Job. Let\u2019s Learn Some More Tricks";
  std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel;
  engine::Ref<engine::ui::Text> goodJobText;
  engine::Ref<engine::GameObject> loading;
  engine::Ref<engine::ui::Image> loadingBarImage;
  engine::Ref<engine::ui::Button> continueButton;
  engine::Ref<engine::GameObject> continueContainer;
  std::shared_ptr<BaseArchitecture::Variables::Int> playerRank;
  engine::Ref<engine::ui::Image> background;  // the popup's own backdrop, off for the hand-over

  void Start() override;
  void Next();
  engine::Routine ContinueCountdown();
  engine::Routine LoadNextScene(LoadScene sceneToLoad, float minLoadingTime);

 private:
  void ShowContinue(bool on);
};
