#pragma once
#include <memory>

#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"

namespace BaseArchitecture::Variables {

// A DBInt that raises ValueChanged after every set or change has been saved, also when the
// value did not change. Authored field "ValueChanged": the path of a GameEvent asset.
class DBIntWithEvent : public DBInt {
 public:
  std::shared_ptr<Events::GameEvent> ValueChanged;

  void SetValue(int value) override;
  void SetValue(const Int& other) override;
  void ApplyChange(int amount) override;
  void ApplyChange(const Int& other) override;

  void AddListener(const Events::GameEventHandler& callback);
  void RemoveListener(const Events::GameEventHandler& callback);

  void Deserialize(const engine::AssetReader& r) override;

 private:
  Events::GameEvent& Changed();
};

}  // namespace BaseArchitecture::Variables
