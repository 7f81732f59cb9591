#pragma once
#include <memory>

#include "architecture/db/DBBool.h"
#include "architecture/events/GameEvent.h"

namespace BaseArchitecture::Variables {

// A DBBool that raises ValueChanged after every set has been saved, also when the value did not
// change. Authored field "ValueChanged": the path of a GameEvent asset.
class DBBoolWithEvent : public DBBool {
 public:
  std::shared_ptr<Events::GameEvent> ValueChanged;

  void SetValue(bool value) override;
  void SetValue(const Bool& other) override;

  void AddListener(const Events::GameEventHandler& callback);
  void RemoveListener(const Events::GameEventHandler& callback);

  void Deserialize(const engine::AssetReader& r) override;

 private:
  Events::GameEvent& Changed();
};

}  // namespace BaseArchitecture::Variables
