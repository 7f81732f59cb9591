/*
 * Keeps scene definitions by name and replaces the running scene with one of them. Requests for
 * known names wait in pending_ or async_; Tick advances the preload work, and ApplyPending makes
 * at most one switch per call. LoadSceneNow skips the waiting, but every route ends in Switch.
 */
#include "engine/core/Scenes.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

void SceneManager::Register(const std::string& name, SceneDefinition def) {
  for (auto& d : defs_)
    if (d.name == name) {
      d.def = std::move(def);
      return;
    }
  defs_.push_back({name, std::move(def)});
}

bool SceneManager::Has(const std::string& name) const { return find(name) != nullptr; }

std::vector<std::string> SceneManager::Names() const {
  std::vector<std::string> out;
  for (auto& d : defs_) out.push_back(d.name);
  return out;
}

const SceneManager::Def* SceneManager::find(const std::string& name) const {
  for (auto& d : defs_)
    if (d.name == name) return &d;
  return nullptr;
}

void SceneManager::LoadScene(const std::string& name) {
  if (!find(name)) {
    Log::Errorf("Scene '{}' couldn't be loaded because it is not registered", name);
    return;
  }
  pending_ = name;
}

void SceneManager::LoadSceneNow(const std::string& name) {
  const Def* d = find(name);
  if (!d) {
    Log::Errorf("Scene '{}' couldn't be loaded because it is not registered", name);
    return;
  }
  Switch(*d);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<AsyncOperation>();
  if (!find(name)) {
    Log::Errorf("Scene '{}' couldn't be loaded because it is not registered", name);
    // Already done, so code polling isDone doesn't wait for a load that was never queued;
    // completed isn't called.
    op->isDone = true;
    return op;
  }
  async_.push_back({name, op, 0});
  return op;
}

void SceneManager::Tick() {
  // One preload step per frame, so a loading screen can show progress.
  for (auto& a : async_) {
    const Def* d = find(a.name);
    size_t total = d->def.preload.size();
    if (a.step < total) {
      rt_.Guard(nullptr, "scene preload", [&] { d->def.preload[a.step](); });
      a.step++;
    }
    // With 4 steps, progress reads 0.225 after the first and 0.9 after the last; with no steps it
    // is 0.9 at once.
    a.op->progress = total == 0 ? 0.9f : 0.9f * float(a.step) / float(total);
  }
}

void SceneManager::ApplyPending() {
  for (size_t i = 0; i < async_.size(); ++i) {
    auto& a = async_[i];
    const Def* d = find(a.name);
    if (a.step >= d->def.preload.size() && a.op->allowSceneActivation) {
      auto op = a.op;
      // Removed before the switch, because build functions and listeners may queue further loads
      // into async_. The copied op keeps the operation alive once its entry is gone.
      async_.erase(async_.begin() + long(i));
      Switch(*d);
      op->progress = 1;
      op->isDone = true;
      if (op->completed) op->completed();
      return;  // one switch per frame
    }
  }
  if (!pending_.empty()) {
    std::string name = std::move(pending_);
    // Cleared before switching, so a LoadScene made while the new scene builds is kept for the
    // next ApplyPending.
    pending_.clear();
    if (const Def* d = find(name)) Switch(*d);
  }
}

void SceneManager::Switch(const Def& d) {
  for (auto& s : rt_.systems()) s->OnSceneUnloading();
  rt_.DestroyAllExceptPersistent();
  handle_ = nextHandle_++;
  rt_.SetActiveScene(handle_);
  active_ = d.name;
  ++loads_;
  {
    ConstructionScope scope(rt_);
    if (d.def.build) d.def.build(rt_);
  }
  for (auto& s : rt_.systems()) s->OnSceneLoaded();
  // A copy, so a listener can add another during the loop; the added one first hears the next
  // switch.
  auto listeners = loaded_;
  for (auto& f : listeners) f(active_);
}

}  // namespace engine
