/*
 * Adds each engine system a scene needs unless the runtime already has one of that type, so a
 * second call adds nothing.
 */
#include "scenes/PlatformSystems.h"

#include "engine/animation/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"

namespace scenes {

template <class T>
static void ensure(engine::Runtime& rt) {
  if (!rt.GetSystem<T>()) rt.AddSystem<T>();
}

// A system that other code added earlier keeps its place; only the absent ones follow in this
// order.
void EnsurePlatformSystems(engine::Runtime& rt) {
  ensure<engine::PhysicsWorld>(rt);
  ensure<engine::NavigationSystem>(rt);
  ensure<engine::tween::TweenSystem>(rt);
  ensure<engine::animation::AnimationSystem>(rt);
  ensure<engine::audio::AudioSystem>(rt);
  ensure<engine::ui::UiSystem>(rt);
}

}  // namespace scenes
