#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine::ui {
class Image;
}

// The loader that leads into the tutorial: a short pause, then the tutorial scene loads in the
// background behind a bar, held until it is ready and minLoadingTime has passed.
class LoadOnBoardingScene : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> loadingBarFiller;
  float minLoadingTime = 2;

  void Start() override;

 private:
  engine::Routine Loading();
  engine::RoutineHandle loading_;
};
