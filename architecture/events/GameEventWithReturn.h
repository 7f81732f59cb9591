#pragma once
#include <optional>
#include <stdexcept>

#include "architecture/events/EventHandler.h"
#include "engine/core/Assets.h"
#include "engine/core/Math.h"

namespace BaseArchitecture::Events {

// Raised with no handler, there is nothing to answer: that is a failure for the caller.
class NoHandlerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An event whose handlers answer a value; with several handlers the last one's answer wins.
template <class T>
class GameEventWithReturn : public engine::DataAsset {
 public:
  InvocationList<T()> Handler;

  virtual T Raise() {
    auto list = Handler.Snapshot();
    if (list->empty()) throw NoHandlerError("event '" + name + "' raised with no handler to answer it");
    for (size_t i = 0; i + 1 < list->size(); ++i) (*list)[i]();
    return list->back()();
  }
  void OnLoad() override { Handler.Clear(); }
};

class GameEventReturnsVector3 : public GameEventWithReturn<std::optional<engine::Vec3>> {
 public:
  // Any failure of the raise, no handler included, answers "no vector".
  std::optional<engine::Vec3> Raise() override {
    try {
      return GameEventWithReturn::Raise();
    } catch (...) {
      return std::nullopt;
    }
  }
};

}  // namespace BaseArchitecture::Events
