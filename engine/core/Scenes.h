#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Runtime;

// A background scene load: progress runs to 0.9 as the preload steps complete and stays there
// until allowSceneActivation; the switch then happens at the end of that frame.
struct AsyncOperation {
  float progress = 0;
  bool isDone = false;
  bool allowSceneActivation = true;
  std::function<void()> completed;
};

struct SceneDefinition {
  std::function<void(Runtime&)> build;           // creates the scene's objects
  std::vector<std::function<void()>> preload;    // work a background load spreads over frames
};

class SceneManager {
 public:
  explicit SceneManager(Runtime& rt) : rt_(rt) {}

  void Register(const std::string& name, SceneDefinition def);
  bool Has(const std::string& name) const;
  std::vector<std::string> Names() const;

  // Switches at the end of the current frame; unknown names are logged and ignored.
  void LoadScene(const std::string& name);
  // Switches at once (start-up and tests; not from inside a component callback).
  void LoadSceneNow(const std::string& name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

  const std::string& activeSceneName() const { return active_; }
  int activeSceneHandle() const { return handle_; }
  uint64_t loadCount() const { return loads_; }

  // Listeners for scene changes (analytics flushes, services).
  void AddSceneLoadedListener(std::function<void(const std::string&)> f) { loaded_.push_back(std::move(f)); }

  // Frame loop.
  void Tick();           // advances background loads
  void ApplyPending();   // end of frame

 private:
  struct Def {
    std::string name;
    SceneDefinition def;
  };
  const Def* find(const std::string& name) const;
  void Switch(const Def& d);

  Runtime& rt_;
  std::vector<Def> defs_;
  std::string active_;
  int handle_ = 1;
  int nextHandle_ = 2;
  uint64_t loads_ = 0;
  std::string pending_;
  struct Async {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
    size_t step = 0;
  };
  std::vector<Async> async_;
  std::vector<std::function<void(const std::string&)>> loaded_;
};

}  // namespace engine
