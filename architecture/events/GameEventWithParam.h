/*
 * Provides event assets that pass typed arguments to their subscribers. Raise reads the handler
 * list once and calls the handlers in the order they subscribed; the named subclasses fix the
 * argument types and forward to it. Loading the asset empties the list, so subscriptions have to
 * be made after that.
 */
#pragma once
#include <memory>
#include <string>

#include "architecture/events/EventHandler.h"
#include "engine/core/Assets.h"

namespace engine {
struct Sprite;  // engine/ui
}

namespace BaseArchitecture::Events {

// An event asset carrying one or more typed arguments.
template <class... T>
class GameEventWithParam : public engine::DataAsset {
 public:
  InvocationList<void(T...)> Handler;

  virtual void Raise(T... t) {
    // A handler that subscribes or unsubscribes during the raise affects the next raise, not this
    // one.
    auto list = Handler.Snapshot();
    if (list->empty()) return;
    // The arguments are passed without a move so that each handler gets its own copy; moving a
    // string here could leave the second handler with an emptied one.
    for (auto& h : *list) h(t...);
  }
  void OnLoad() override { Handler.Clear(); }
};

class GameEventWithBool : public GameEventWithParam<bool> {
 public:
  void Raise(bool v) override { GameEventWithParam<bool>::Raise(v); }
};
class GameEventWithInt : public GameEventWithParam<int> {
 public:
  void Raise(int v) override { GameEventWithParam<int>::Raise(v); }
};
class GameEventWithFloat : public GameEventWithParam<float> {
 public:
  void Raise(float v) override { GameEventWithParam<float>::Raise(v); }
};
class GameEventWithString : public GameEventWithParam<std::string> {
 public:
  void Raise(std::string v) override { GameEventWithParam<std::string>::Raise(std::move(v)); }
};
class GameEventWithIntStringBool : public GameEventWithParam<int, std::string, bool> {
 public:
  void Raise(int i, std::string s, bool b) override { GameEventWithParam<int, std::string, bool>::Raise(i, std::move(s), b); }
};

}  // namespace BaseArchitecture::Events

// A sprite of the user interface as the argument.
class GameEventWithSprite : public BaseArchitecture::Events::GameEventWithParam<std::shared_ptr<engine::Sprite>> {
 public:
  void Raise(std::shared_ptr<engine::Sprite> s) override { GameEventWithParam::Raise(std::move(s)); }
};
