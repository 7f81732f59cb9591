#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scenes.h"
#include "engine/core/Scheduler.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"

namespace engine {

class FrameProfiler;

// Layer 31 is reserved by nothing; names are the game's to set.
class Layers {
 public:
  static int NameToLayer(std::string_view name);  // -1 when unknown
  static std::string LayerToName(int layer);
  static void SetName(int layer, std::string name);
  static uint32_t Mask(std::initializer_list<std::string_view> names);
};

// The scene and component runtime: objects, components and their lifecycle, the frame loop,
// time, routines and delayed calls, scenes, data assets and the random source.
class Runtime {
 public:
  struct Options {
    uint64_t seed = 12345;
    std::filesystem::path assetRoot;  // empty: Paths::AssetRoot()
  };
  Runtime();
  explicit Runtime(Options o);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();
  static Runtime* TryCurrent();

  // --- objects ---
  GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
  // Deferred to the end of the frame (or `delay` seconds of game time later).
  void Destroy(GameObject* go, float delay = 0);
  void Destroy(Component* c);
  void DestroyImmediate(GameObject* go);
  void DontDestroyOnLoad(GameObject* go);
  int persistentSceneHandle() const { return 0; }
  // The first steps of the destructor, for a process that tears down in its own order: every
  // object (persistent ones too) is disabled, then destroyed, then freed; then the systems go,
  // newest first. The runtime stays usable for new objects and systems afterwards.
  void DestroyAllObjects();
  void RemoveSystems();

  GameObject* Find(std::string_view name) const;  // active objects only
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  // Lookups by type go through a per-type index, built on the first lookup of a type and kept
  // up to date as components come and go, so asking every frame costs a walk over the matches,
  // not over every object. Matches keep the order of the component slots.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& m : TypeIndex<T>())
      if (!m.c->destroyed_ && (includeInactive || m.c->gameObject_->activeInHierarchy_)) return static_cast<T*>(m.cast);
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& m : TypeIndex<T>())
      if (!m.c->destroyed_ && (includeInactive || m.c->gameObject_->activeInHierarchy_))
        out.push_back(static_cast<T*>(m.cast));
    return out;
  }
  size_t objectCount() const { return liveObjects_; }
  size_t componentCount() const { return comps_.size() - 1 - freeComps_.size(); }
  // Components ticked per frame: 0 Update, 1 FixedUpdate, 2 LateUpdate.
  size_t tickingCount(int which) const { return which >= 0 && which < 3 ? lists_[which].size() : 0; }
  std::vector<GameObject*> RootObjects() const;

  // --- frame loop ---
  void Step(float dt);
  void RunFrames(int frames, float dt = 1.f / 60.f);
  // Runs frames until pred holds or maxSeconds of game time passed; true when pred held.
  bool RunUntil(const std::function<bool()>& pred, float maxSeconds, float dt = 1.f / 60.f);

  TimeState& time() { return time_; }
  Scheduler& scheduler() { return scheduler_; }
  SceneManager& scenes() { return scenes_; }
  Assets& assets() { return assets_; }
  Random& random() { return random_; }
  // While set, every system hook, component tick and routine of a frame is timed into it (the
  // debug overlay's figures); null, the frame reads no clock. Takes effect from the next Step.
  void SetProfiler(FrameProfiler* p) { profiler_ = p; }
  FrameProfiler* profiler() const { return profiler_; }

  // --- systems ---
  template <class T, class... A>
  T* AddSystem(A&&... args) {
    auto s = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = s.get();
    systems_.push_back(std::move(s));
    return raw;
  }
  template <class T>
  T* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<System>>& systems() const { return systems_; }

  // --- construction scopes: Awake/OnEnable wait until the outermost scope closes ---
  void BeginConstruction() { ++constructDepth_; }
  void EndConstruction();

  // Runs one engine call, logging a failure instead of letting it escape the frame.
  template <class F>
  void Guard(const Component* c, const char* what, F&& f);

  // Internal, for GameObject/Component/SceneManager.
  Component* Attach(GameObject* go, std::unique_ptr<Component> c, uint8_t hooks);
  void OnComponentEnabledChanged(Component* c);
  void SetObjectActive(GameObject* go, bool on);
  void DestroyAllExceptPersistent();
  void SetActiveScene(int handle) { activeScene_ = handle; }
  GameObject* LookupObject(SlotId id) const;
  Component* LookupComponent(SlotId id) const;

 private:
  struct ObjSlot {
    std::unique_ptr<GameObject> obj;
    uint32_t gen = 1;
  };
  struct CompSlot {
    Component* c = nullptr;
    uint32_t gen = 1;
  };

  void Activate(GameObject* go);
  void Deactivate(GameObject* go);
  void AwakeAndEnable(Component* c);
  void CallOnEnable(Component* c);
  void CallOnDisable(Component* c);
  void RunStartQueue();
  void RunList(int which);
  template <class Wrap>
  void TickList(int which, Wrap&& wrap);
  template <class Call>
  void EachSystem(FrameProfiler* prof, Call&& call);
  void ProcessDestruction();
  void DestroyNow(GameObject* go);
  void DestroyTrees(const std::vector<GameObject*>& roots, bool callbacks);
  void DestroyComponentNow(Component* c);
  void CollectSubtree(GameObject* go, std::vector<GameObject*>& out);
  void ReleaseComponent(Component* c);
  void AddToLists(Component* c);
  void RemoveFromLists(Component* c);
  void CompactLists();

  struct TypeMatch {
    Component* c;
    void* cast;  // the component as the asked-for type
    uint32_t slot;
  };
  struct TypeEntry {
    void* (*cast)(Component*) = nullptr;  // null until the type was first asked for
    std::vector<TypeMatch> matches;
  };
  template <class T>
  const std::vector<TypeMatch>& TypeIndex() const {
    TypeEntry& e = typeIndex_[std::type_index(typeid(T))];
    if (!e.cast) {
      e.cast = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
      for (uint32_t i = 0; i < comps_.size(); ++i)
        if (Component* c = comps_[i].c; c && !c->destroyed_)
          if (void* t = e.cast(c)) e.matches.push_back({c, t, i});
    }
    return e.matches;
  }
  void IndexComponent(Component* c, uint32_t slot);
  void UnindexComponent(Component* c, uint32_t slot);
  mutable std::unordered_map<std::type_index, TypeEntry> typeIndex_;

  Options options_;
  Runtime* previous_ = nullptr;
  TimeState time_;
  Random random_;
  Assets assets_;
  Scheduler scheduler_;
  SceneManager scenes_;
  std::vector<std::unique_ptr<System>> systems_;

  std::vector<ObjSlot> objects_;
  std::vector<uint32_t> freeObjects_;
  std::vector<CompSlot> comps_;
  std::vector<uint32_t> freeComps_;
  size_t liveObjects_ = 0;

  std::vector<Component*> lists_[3];  // Update, FixedUpdate, LateUpdate; null = removed
  bool listsDirty_ = false;
  std::vector<SlotId> startQueue_;
  int constructDepth_ = 0;
  std::vector<SlotId> deferred_;
  std::vector<SlotId> destroyQueue_;
  std::vector<SlotId> destroyComponentQueue_;
  struct Delayed {
    SlotId obj;
    double due;
  };
  std::vector<Delayed> delayedDestroy_;
  int activeScene_ = 1;
  double fixedAccumulator_ = 0;
  FrameProfiler* profiler_ = nullptr;
};

class ConstructionScope {
 public:
  explicit ConstructionScope(Runtime& rt) : rt_(rt) { rt_.BeginConstruction(); }
  ~ConstructionScope() { rt_.EndConstruction(); }
  ConstructionScope(const ConstructionScope&) = delete;
  ConstructionScope& operator=(const ConstructionScope&) = delete;

 private:
  Runtime& rt_;
};

void LogComponentFailure(const Component* c, const char* what, const char* message);

template <class F>
void Runtime::Guard(const Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    LogComponentFailure(c, what, e.what());
  } catch (...) {
    LogComponentFailure(c, what, "unknown failure");
  }
}

}  // namespace engine
