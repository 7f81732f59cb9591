#pragma once
#include <memory>
#include <stdexcept>

#include "architecture/events/GameEvent.h"
#include "architecture/variables/Bool.h"

namespace BaseArchitecture::Variables {

// A Bool that raises ValueChanged on every set, also when the value did not change.
// Authored field "ValueChanged": the path of a GameEvent asset.
class BoolWithEvent : public Bool {
 public:
  std::shared_ptr<Events::GameEvent> ValueChanged;

  void SetValue(bool value) override {
    Bool::SetValue(value);
    Changed().Invoke();
  }
  void SetValue(const Bool& other) override {
    Bool::SetValue(other);
    Changed().Invoke();
  }
  void AddListener(const Events::GameEventHandler& callback) { Changed().Handler += callback; }
  void RemoveListener(const Events::GameEventHandler& callback) { Changed().Handler -= callback; }

  void Deserialize(const engine::AssetReader& r) override {
    Bool::Deserialize(r);
    ValueChanged = r.Ref<Events::GameEvent>("ValueChanged");
  }

 private:
  Events::GameEvent& Changed() {
    if (!ValueChanged) throw std::logic_error("BoolWithEvent '" + name + "' has no ValueChanged event");
    return *ValueChanged;
  }
};

}  // namespace BaseArchitecture::Variables
