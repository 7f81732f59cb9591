#pragma once
#include <memory>

namespace engine {
class Runtime;
class Transform;
}  // namespace engine
namespace BaseArchitecture::Variables {
class DBInt;
}
class PlayerController;
class SpeedBooster;

// The match HUD's sprint button: a round button with the radial drain-and-refill fill, the
// seconds left, and the two rings that pulse while it is ready. Placed at the bottom right of
// `parent` (a stretched rect on a canvas).
SpeedBooster* BuildSprintButton(engine::Runtime& rt, engine::Transform* parent, PlayerController* player,
                                std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel);
