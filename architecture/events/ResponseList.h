#pragma once
#include <functional>
#include <vector>

namespace BaseArchitecture::Events {

// An ordered list of calls wired when a scene is built (the scene builders are this game's
// editor); invoking it performs the calls in order.
class ResponseList {
 public:
  void AddListener(std::function<void()> f) { calls_.push_back(std::move(f)); }
  void RemoveAllListeners() { calls_.clear(); }
  size_t Count() const { return calls_.size(); }
  void Invoke() const {
    auto calls = calls_;  // a call may rewire the list
    for (auto& c : calls) c();
  }

 private:
  std::vector<std::function<void()>> calls_;
};

}  // namespace BaseArchitecture::Events
