/*
 * Keeps objects and components in slot arrays addressed by index and generation, runs their
 * lifecycle callbacks, and drives them frame by frame. CreateObject and Attach fill the slots;
 * Step starts, ticks and destroys what they hold, calling the systems between those phases. Queues
 * carry SlotIds instead of pointers, so an entry whose target has gone resolves to null on lookup
 * and is skipped. The tick lists hold raw pointers, which are nulled on release and compacted late
 * in Step. The layer names, the Time accessors and the current-runtime pointer they read live here
 * too.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <array>
#include <cxxabi.h>

#include "engine/core/FrameProfiler.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {
namespace {
// The runtime that handles and Time resolve against. The constructor sets it, the destructor
// restores the earlier one, and Step and DestroyAllObjects swap it in so callbacks reach the
// runtime running them.
Runtime* g_current = nullptr;

// Falls back to the raw name when demangling fails. The returned buffer is malloc'ed, hence the
// free, which does nothing on null.
std::string demangle(const char* n) {
  int status = 0;
  char* d = abi::__cxa_demangle(n, nullptr, nullptr, &status);
  std::string s = status == 0 && d ? d : n;
  std::free(d);
  return s;
}

// One table for the whole process, shared by all runtimes and built on first use. A slot left
// empty, such as 3 at the start, is an unnamed layer.
std::array<std::string, 32>& layerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> a;
    a[0] = "Default";
    a[1] = "TransparentFX";
    a[2] = "Ignore Raycast";
    a[4] = "Water";
    a[5] = "UI";
    return a;
  }();
  return names;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
int Layers::NameToLayer(std::string_view name) {
  auto& n = layerNames();
  // Unnamed slots are skipped, so an empty query does not match one of them. If two layers share a
  // name, the lower index wins.
  for (int i = 0; i < 32; ++i)
    if (!n[i].empty() && n[i] == name) return i;
  return -1;
}
std::string Layers::LayerToName(int layer) { return layer >= 0 && layer < 32 ? layerNames()[layer] : ""; }
void Layers::SetName(int layer, std::string name) {
  if (layer >= 0 && layer < 32) layerNames()[layer] = std::move(name);
}
// Unknown names add no bit. With the starting names, "Water" and "UI" are layers 4 and 5, giving
// 16 + 32 = 48.
uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) m |= 1u << l;
  return m;
}

void LogComponentFailure(const Component* c, const char* what, const char* message) {
  std::string who = c ? demangle(typeid(*c).name()) + " on '" + c->name() + "'" : "routine";
  Log::Errorf("{} failed in {}: {}", who, what, message);
}

// ---------------------------------------------------------------------------------------------
namespace detail {
// An id has meaning just for the runtime that issued it, so that one has to be current. Without a
// current runtime the result is null, not an exception.
GameObject* LookupObject(SlotId id) {
  auto* rt = Runtime::TryCurrent();
  return rt ? rt->LookupObject(id) : nullptr;
}
Component* LookupComponent(SlotId id) {
  auto* rt = Runtime::TryCurrent();
  return rt ? rt->LookupComponent(id) : nullptr;
}
SlotId IdOf(const GameObject* o) { return o->id(); }
SlotId IdOf(const Component* c) { return c->id_; }
}  // namespace detail

Runtime::Runtime() : Runtime(Options{}) {}

// scheduler_ and scenes_ receive a reference to a runtime still under construction: objects_,
// comps_ and the queues are declared after them, so their constructors must not create objects
// through it.
Runtime::Runtime(Options o)
    : options_(o),
      random_(o.seed),
      assets_(o.assetRoot.empty() ? Paths::AssetRoot() : o.assetRoot),
      scheduler_(*this),
      scenes_(*this) {
  // Runtimes nest like a stack. The destructor puts previous_ back, so the newest runtime has to
  // be destroyed first.
  previous_ = g_current;
  g_current = this;
  objects_.emplace_back();  // slot 0 is never used, so a zero id is always empty
  comps_.emplace_back();
}

// Tear-down order: written beside the frame order, at Step.
Runtime::~Runtime() {
  g_current = this;
  DestroyAllObjects();
  RemoveSystems();
  g_current = previous_;
}

void Runtime::DestroyAllObjects() {
  Runtime* saved = g_current;
  g_current = this;
  // Bounded: a component that builds a new object from every OnDisable or OnDestroy would
  // otherwise keep the tear-down going for ever; what is left after that is freed all the same.
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    auto roots = RootObjects();
    if (roots.empty()) break;
    // The roots are fetched again on each pass, because an OnDisable may switch an object on or
    // create one after the list was taken.
    for (int pass = 0; pass < kRounds; ++pass) {
      bool anyActive = false;
      for (auto* r : RootObjects())
        if (r->activeInHierarchy_) {
          anyActive = true;
          Deactivate(r);
        }
      if (!anyActive) break;
    }
    // Rounds 0 to 6 run OnDestroy. Round 7 frees without it, so no OnDestroy handler can add
    // objects once the last round is freeing.
    DestroyTrees(RootObjects(), /*callbacks=*/round + 1 < kRounds);
  }
  destroyQueue_.clear();
  destroyComponentQueue_.clear();
  delayedDestroy_.clear();
  startQueue_.clear();
  deferred_.clear();
  g_current = saved;
}

// Popping one at a time fixes the order as newest first, so a system may still use older ones
// while it is destroyed. Clearing the vector would not promise that order.
void Runtime::RemoveSystems() {
  while (!systems_.empty()) systems_.pop_back();
}

Runtime& Runtime::Current() {
  if (!g_current) throw std::logic_error("no engine runtime exists");
  return *g_current;
}
Runtime* Runtime::TryCurrent() { return g_current; }

// The generation tells a slot's occupants apart: when the object with id {5, 1} is freed, slot 5
// moves to generation 2, so the old id gives null even after a new object takes the slot.
GameObject* Runtime::LookupObject(SlotId id) const {
  if (id.index == 0 || id.index >= objects_.size()) return nullptr;
  auto& s = objects_[id.index];
  return s.gen == id.gen && s.obj && !s.obj->destroyed_ ? s.obj.get() : nullptr;
}

Component* Runtime::LookupComponent(SlotId id) const {
  if (id.index == 0 || id.index >= comps_.size()) return nullptr;
  // The slot merely borrows the component; the owning pointer is in its object's components_.
  auto& s = comps_[id.index];
  return s.gen == id.gen && s.c && !s.c->destroyed_ ? s.c : nullptr;
}

// --- objects ----------------------------------------------------------------------------------

GameObject* Runtime::CreateObject(std::string name, Transform* parent) {
  uint32_t idx;
  // The most recently freed slot is reused first. Its generation was raised on release, so the new
  // id differs from the old occupant's.
  if (!freeObjects_.empty()) {
    idx = freeObjects_.back();
    freeObjects_.pop_back();
  } else {
    idx = uint32_t(objects_.size());
    objects_.emplace_back();
  }
  auto& slot = objects_[idx];
  slot.obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* go = slot.obj.get();
  go->id_ = {idx, slot.gen};
  go->scene_ = activeScene_;
  ++liveObjects_;
  // A parent overrides the active scene and passes on its own active state, so a child made under
  // an inactive object starts inactive.
  if (parent) {
    go->transform_.parent_ = parent;
    parent->children_.push_back(&go->transform_);
    go->scene_ = parent->gameObject().scene_;
    go->activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
  }
  return go;
}

// Takes ownership and registers the component in full before any callback, so its Awake can
// already find it by id or type. Awake runs before the return if the object is active and no
// construction scope is open; otherwise it waits for EndConstruction or Activate.
Component* Runtime::Attach(GameObject* go, std::unique_ptr<Component> cp, uint8_t hooks) {
  Component* c = cp.get();
  c->gameObject_ = go;
  c->hooks_ = hooks;
  uint32_t idx;
  if (!freeComps_.empty()) {
    idx = freeComps_.back();
    freeComps_.pop_back();
  } else {
    idx = uint32_t(comps_.size());
    comps_.emplace_back();
  }
  comps_[idx].c = c;
  c->id_ = {idx, comps_[idx].gen};
  IndexComponent(c, idx);
  if (hooks & Component::kTriggerAny) ++go->triggerHandlers_;
  go->components_.push_back(std::move(cp));
  if (hooks & Component::kTriggerStay) go->RefreshTriggerStayLayers();
  AddToLists(c);
  if (constructDepth_ > 0) {
    c->deferred_ = true;
    deferred_.push_back(c->id_);
  } else if (go->activeInHierarchy_) {
    AwakeAndEnable(c);
  }
  return c;
}

// Updates just the types already asked for; TypeIndex fills a new type's entry by a full scan. A
// component may match several entries, such as its own class and a base. Inserting by slot keeps
// the order: slot 4 goes between 2 and 5.
void Runtime::IndexComponent(Component* c, uint32_t slot) {
  for (auto& [type, e] : typeIndex_) {
    void* t = e.cast(c);
    if (!t) continue;
    auto at = std::lower_bound(e.matches.begin(), e.matches.end(), slot,
                               [](const TypeMatch& m, uint32_t s) { return m.slot < s; });
    e.matches.insert(at, {c, t, slot});
  }
}

void Runtime::UnindexComponent(Component* c, uint32_t slot) {
  for (auto& [type, e] : typeIndex_) {
    auto at = std::lower_bound(e.matches.begin(), e.matches.end(), slot,
                               [](const TypeMatch& m, uint32_t s) { return m.slot < s; });
    // For a type this component does not match, the search lands on the next higher slot, so the
    // pointer has to be compared before erasing.
    if (at != e.matches.end() && at->c == c) e.matches.erase(at);
  }
}

// Hook bits 0 to 2 line up with lists 0 to 2. The stored position lets RemoveFromLists clear the
// entry without a search.
void Runtime::AddToLists(Component* c) {
  for (int i = 0; i < 3; ++i)
    if (c->hooks_ & (1 << i)) {
      c->listIndex_[i] = int32_t(lists_[i].size());
      lists_[i].push_back(c);
    }
}

void Runtime::RemoveFromLists(Component* c) {
  for (int i = 0; i < 3; ++i)
    if (c->listIndex_[i] >= 0) {
      // Nulled, not erased: TickList may be walking this list by index, and a shift would make it
      // skip a component.
      lists_[i][c->listIndex_[i]] = nullptr;
      c->listIndex_[i] = -1;
      listsDirty_ = true;
    }
}

// Closes the gaps while keeping tick order: A, null, C becomes A at 0 and C at 1. Positions
// change, so this must not run during a TickList pass.
void Runtime::CompactLists() {
  if (!listsDirty_) return;
  for (int i = 0; i < 3; ++i) {
    auto& v = lists_[i];
    size_t w = 0;
    for (size_t r = 0; r < v.size(); ++r)
      if (v[r]) {
        v[r]->listIndex_[i] = int32_t(w);
        v[w++] = v[r];
      }
    v.resize(w);
  }
  listsDirty_ = false;
}

// Awake runs once, even for a disabled component. The flag is set before the call so that a nested
// enable cannot run it again.
void Runtime::AwakeAndEnable(Component* c) {
  if (!c->awoken_) {
    c->awoken_ = true;
    Guard(c, "Awake", [&] { c->Awake(); });
  }
  // Tested after Awake, which may itself have disabled the component or deactivated the object.
  if (c->enabled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy_) CallOnEnable(c);
}

// enabledCalled_ pairs the callbacks: OnEnable cannot repeat without an OnDisable between, and
// OnDisable needs an earlier OnEnable. startQueued_ keeps a component that is toggled several
// times before Start from being queued twice.
void Runtime::CallOnEnable(Component* c) {
  if (c->enabledCalled_) return;
  c->enabledCalled_ = true;
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.push_back(c->id_);
  }
  Guard(c, "OnEnable", [&] { c->OnEnable(); });
}

void Runtime::CallOnDisable(Component* c) {
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  Guard(c, "OnDisable", [&] { c->OnDisable(); });
}

void Runtime::EndConstruction() {
  // Inner scopes just count down; the outermost one does the waking.
  if (--constructDepth_ > 0) return;
  // Components created inside the scope wake in creation order (Awake then OnEnable per component).
  auto pending = std::move(deferred_);
  deferred_.clear();
  // All flags are cleared before the first Awake, so a callback that enables or activates a later
  // component in the batch is not ignored. The second loop looks ids up again because an earlier
  // Awake may have destroyed their targets.
  for (auto id : pending)
    if (auto* c = LookupComponent(id)) c->deferred_ = false;
  for (auto id : pending)
    if (auto* c = LookupComponent(id); c && c->gameObject_->activeInHierarchy_) AwakeAndEnable(c);
}

void Runtime::OnComponentEnabledChanged(Component* c) {
  // Nothing is lost by returning: EndConstruction or Activate reads enabled_ when the component's
  // turn comes.
  if (c->deferred_ || !c->gameObject_->activeInHierarchy_) return;
  if (c->enabled_)
    AwakeAndEnable(c);
  else if (c->awoken_)
    CallOnDisable(c);
}

// The flag argument is not read. The new state comes from activeSelf_ and the parent, so
// activeSelf_ must be set before the call. Under an inactive parent nothing changes and no
// callback runs.
void Runtime::SetObjectActive(GameObject* go, bool) {
  Transform* p = go->transform_.parent();
  bool shouldBe = go->activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  if (shouldBe == go->activeInHierarchy_) return;
  if (shouldBe)
    Activate(go);
  else
    Deactivate(go);
}

void Runtime::Activate(GameObject* go) {
  // Set before the callbacks, since AwakeAndEnable checks it. An object's own components wake
  // before its children's.
  go->activeInHierarchy_ = true;
  // Copy: a callback may add components or children.
  std::vector<Component*> comps;
  for (auto& c : go->components_) comps.push_back(c.get());
  // The object's state is read again for each component, so a callback that deactivates the object
  // stops the rest from waking.
  for (auto* c : comps)
    if (!c->deferred_ && !c->destroyed_ && go->activeInHierarchy_) AwakeAndEnable(c);
  auto children = go->transform_.children_;
  for (auto* ch : children) {
    auto& cg = ch->gameObject();
    if (cg.activeSelf_ && !cg.activeInHierarchy_ && go->activeInHierarchy_) Activate(&cg);
  }
}

// Clears the flag first, so callbacks already see the object as inactive. Delayed calls by name
// are kept here; ReleaseComponent cancels those.
void Runtime::Deactivate(GameObject* go) {
  go->activeInHierarchy_ = false;
  std::vector<Component*> comps;
  for (auto& c : go->components_) comps.push_back(c.get());
  for (auto* c : comps) {
    if (c->destroyed_) continue;
    scheduler_.StopAllOf(c);
    CallOnDisable(c);
  }
  auto children = go->transform_.children_;
  for (auto* ch : children)
    if (ch->gameObject().activeInHierarchy_) Deactivate(&ch->gameObject());
}

// Moves the whole tree from the root down, even when given a child, because
// DestroyAllExceptPersistent looks at the scene of roots alone.
void Runtime::DontDestroyOnLoad(GameObject* go) {
  Transform* root = go->transform_.root();
  std::vector<GameObject*> all;
  CollectSubtree(&root->gameObject(), all);
  for (auto* o : all) o->scene_ = persistentSceneHandle();
}

void Runtime::Destroy(GameObject* go, float delay) {
  if (!go || go->destroyed_) return;
  // Due in scaled game time: at time 10 a delay of 2.5 gives 12.5. destroyQueued_ stays clear, so
  // an immediate Destroy can still come first; the timed entry then resolves to null and is
  // dropped.
  if (delay > 0) {
    delayedDestroy_.push_back({go->id_, time_.time + delay});
    return;
  }
  if (go->destroyQueued_) return;
  go->destroyQueued_ = true;
  destroyQueue_.push_back(go->id_);
}

void Runtime::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  // A repeated request is harmless, as the first release changes the slot's generation and the
  // second id finds nothing.
  destroyComponentQueue_.push_back(c->id_);
}

// Bypasses the queue: the object and its subtree are freed on return, so pointers to them must not
// be used afterwards.
void Runtime::DestroyImmediate(GameObject* go) {
  if (go && !go->destroyed_) DestroyNow(go);
}

void Runtime::CollectSubtree(GameObject* go, std::vector<GameObject*>& out) {
  // Parents come before their children; DestroyTrees walks the result backwards and depends on
  // this order.
  out.push_back(go);
  for (auto* ch : go->transform_.children_) CollectSubtree(&ch->gameObject(), out);
}

void Runtime::DestroyNow(GameObject* go) {
  if (go->activeInHierarchy_) Deactivate(go);
  DestroyTrees({go}, true);
}

// Works in phases over all trees: mark, OnDestroy, release the components, detach, free. A handler
// can therefore still reach neighbours that are marked but not yet freed. No root may lie inside
// another root's tree, or its objects would be collected twice.
void Runtime::DestroyTrees(const std::vector<GameObject*>& roots, bool callbacks) {
  std::vector<GameObject*> all;
  for (auto* r : roots) CollectSubtree(r, all);
  for (auto* o : all) o->destroyed_ = true;  // handles read empty from here on
  if (callbacks) {
    // Index loops: OnDestroy may add components to an object that is going anyway.
    for (auto* o : all)
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* raw = o->components_[i].get();
        if (raw->awoken_ && !raw->destroyed_) Guard(raw, "OnDestroy", [&] { raw->OnDestroy(); });
      }
  }
  for (auto* o : all)
    for (auto& c : o->components_) ReleaseComponent(c.get());
  // Unhooks each root from a parent that stays alive, while both transforms still exist.
  for (auto* r : roots) r->transform_.Detach();
  // Free children before parents so no transform points at a freed parent.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    GameObject* o = *it;
    uint32_t idx = o->id_.index;
    auto& slot = objects_[idx];
    // Invalidates outstanding ids. On wrap-around 4294967295 becomes 0 and is moved on to 1,
    // keeping 0 free to mean no valid id.
    slot.gen++;
    if (slot.gen == 0) slot.gen = 1;
    freeObjects_.push_back(idx);
    --liveObjects_;
    o->transform_.children_.clear();
    o->transform_.parent_ = nullptr;
    slot.obj.reset();
  }
}

void Runtime::ReleaseComponent(Component* c) {
  // Generation 0 marks a component already released, which makes a second call a no-op and keeps
  // its slot from being freed twice.
  if (c->destroyed_ && c->id_.gen == 0) return;
  c->destroyed_ = true;
  // Has to run before the slot is given back, because the index entry is found by slot number.
  UnindexComponent(c, c->id_.index);
  if (c->hooks_ & Component::kTriggerStay) c->gameObject_->RefreshTriggerStayLayers();
  if ((c->hooks_ & Component::kTriggerAny) && c->gameObject_->triggerHandlers_ > 0) --c->gameObject_->triggerHandlers_;
  scheduler_.StopAllOf(c);
  scheduler_.CancelAllInvokes(c);
  RemoveFromLists(c);
  auto& slot = comps_[c->id_.index];
  if (slot.c == c) {
    slot.c = nullptr;
    slot.gen++;
    if (slot.gen == 0) slot.gen = 1;
    freeComps_.push_back(c->id_.index);
  }
  c->id_.gen = 0;
}

void Runtime::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject_;
  // On an inactive object, Deactivate has already stopped the routines and called OnDisable.
  if (go->activeInHierarchy_) {
    scheduler_.StopAllOf(c);
    CallOnDisable(c);
  }
  if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
  ReleaseComponent(c);
  auto& v = go->components_;
  // Frees the component, so it comes after everything that still reads it.
  v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
}

void Runtime::ProcessDestruction() {
  double now = time_.time;
  // Destroy without a delay adds to destroyQueue_, not to the list being walked. The erase
  // afterwards removes entries that are due as well as those whose object has gone.
  for (auto& d : delayedDestroy_)
    if (now >= d.due)
      if (auto* go = LookupObject(d.obj)) Destroy(go);
  std::erase_if(delayedDestroy_, [&](const Delayed& d) { return now >= d.due || !LookupObject(d.obj); });

  // OnDestroy may destroy more; loop until the queues are empty.
  while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
    // Taken into a local, so requests made by callbacks collect in the emptied queue for the next
    // round. Components go before objects within a round.
    auto comps = std::move(destroyComponentQueue_);
    destroyComponentQueue_.clear();
    for (auto id : comps)
      if (auto* c = LookupComponent(id)) DestroyComponentNow(c);
    auto objs = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto id : objs)
      if (auto* go = LookupObject(id)) DestroyNow(go);
  }
}

void Runtime::DestroyAllExceptPersistent() {
  // Gathered before anything is destroyed, because callbacks may grow objects_. Children go with
  // their root, whatever scene they carry.
  std::vector<GameObject*> roots;
  for (auto& s : objects_)
    if (s.obj && !s.obj->destroyed_ && !s.obj->transform_.parent() && s.obj->scene_ != persistentSceneHandle())
      roots.push_back(s.obj.get());
  for (auto* r : roots)
    if (!r->destroyed_) DestroyNow(r);
  destroyQueue_.clear();
  delayedDestroy_.clear();
}

// Scans the slots in order and returns the first active match, so the lowest slot wins among equal
// names. FindWithTag follows the same rule.
GameObject* Runtime::Find(std::string_view name) const {
  for (auto& s : objects_)
    if (s.obj && !s.obj->destroyed_ && s.obj->activeInHierarchy_ && s.obj->name_ == name) return s.obj.get();
  return nullptr;
}

GameObject* Runtime::FindWithTag(std::string_view tag) const {
  for (auto& s : objects_)
    if (s.obj && !s.obj->destroyed_ && s.obj->activeInHierarchy_ && s.obj->tag_ == tag) return s.obj.get();
  return nullptr;
}

std::vector<GameObject*> Runtime::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& s : objects_)
    if (s.obj && !s.obj->destroyed_ && s.obj->activeInHierarchy_ && s.obj->tag_ == tag) out.push_back(s.obj.get());
  return out;
}

// Results come in slot order; an object created in a reused slot appears at that slot's place.
std::vector<GameObject*> Runtime::RootObjects() const {
  std::vector<GameObject*> out;
  for (auto& s : objects_)
    if (s.obj && !s.obj->destroyed_ && !s.obj->transform_.parent()) out.push_back(s.obj.get());
  return out;
}

// --- frame loop -------------------------------------------------------------------------------

void Runtime::RunStartQueue() {
  // Start runs once, before a component's first Update or FixedUpdate.
  auto q = std::move(startQueue_);
  startQueue_.clear();
  for (auto id : q) {
    Component* c = LookupComponent(id);
    if (!c) continue;
    // Cleared before the active check, so that CallOnEnable can queue the component again if it is
    // skipped here.
    c->startQueued_ = false;
    if (c->started_) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again when it is next enabled
    c->started_ = true;
    Guard(c, "Start", [&] { c->Start(); });
  }
}

void Runtime::RunList(int which) {
  FrameProfiler* p = profiler_;
  if (!p) {
    TickList(which, [](Component*, auto&& tick) { tick(); });
    return;
  }
  // One scope for a run of components booked to the same slot: two clock reads per run, not
  // per component.
  ProfileScope scope(p, p->Section("scripts"));
  // Remembered so the lambda switches slots just while this scope is the innermost one open.
  const size_t depth = p->openDepth();
  TickList(which, [p, depth](Component* c, auto&& tick) {
    int slot = p->SlotForComponent(typeid(*c));
    if (p->openDepth() == depth && slot != p->openSlot()) p->Switch(slot);
    tick();
  });
}

// Hands wrap each component that is due together with a closure that ticks it, which lets RunList
// add timing without a second loop. Indexes are used because a tick may append to the list and
// move its storage.
template <class Wrap>
void Runtime::TickList(int which, Wrap&& wrap) {
  static const char* names[] = {"Update", "FixedUpdate", "LateUpdate"};
  auto& v = lists_[which];
  size_t n = v.size();  // components added this pass tick from the next one
  for (size_t i = 0; i < n; ++i) {
    Component* c = v[i];
    if (!c || !c->started_ || !c->enabled_ || !c->gameObject_->activeInHierarchy_) continue;
    wrap(c, [&] {
      try {
        switch (which) {
          case 0: c->Update(); break;
          case 1: c->FixedUpdate(); break;
          default: c->LateUpdate(); break;
        }
      } catch (const std::exception& e) {
        LogComponentFailure(c, names[which], e.what());
      }
    });
  }
}

// Profiled, each system's hook is booked to the system's slot.
template <class Call>
void Runtime::EachSystem(FrameProfiler* prof, Call&& call) {
  if (!prof) {
    for (auto& s : systems_) call(*s);
    return;
  }
  for (auto& s : systems_) {
    ProfileScope scope(prof, prof->SlotForSystem(typeid(*s)));
    call(*s);
  }
}

// One frame, in this order:
//   1. systems' BeginFrame (input)
//   2. the clock advances (delta clamped to maximumDeltaTime, scaled by timeScale)
//   3. Start of components enabled since the last frame
//   4. fixed steps while the accumulator holds one: FixedUpdate, systems' FixedStep (physics
//      step and contact delivery), routines waiting for the fixed step
//   5. Update, then systems' AfterUpdate (tweens)
//   6. delayed calls by name, then timed routines
//   7. LateUpdate, then systems' LateFrame (animation, audio, UI layout)
//   8. background scene loads advance; deferred destruction; a pending scene switch
//   9. systems' EndFrame, then Render
//
// Tear-down (the destructor, or DestroyAllObjects then RemoveSystems), in this order:
//   1. every active object is deactivated (OnDisable, timed routines stopped), roots in creation
//      order, until nothing a callback switched on or created is left active
//   2. every object, persistent ones too, is marked destroyed (handles read empty), OnDestroy
//      runs on every awoken component, then all are freed; objects OnDestroy created go likewise
//   3. the systems, newest first (the window, installed first, goes last)
// Nothing is freed before every OnDisable and OnDestroy has run, so a handler one of them raises
// reaches only live subscribers, whichever object goes first. The process's own order (scenes,
// services, UI, window, libraries) is written in app/main.cpp.
void Runtime::Step(float dtIn) {
  Runtime* saved = g_current;
  g_current = this;
  FrameProfiler* prof = profiler_;  // one choice for the whole frame
  if (prof) prof->BeginFrame();

  EachSystem(prof, [](System& s) { s.BeginFrame(); });

  // A negative delta becomes 0 and a long stall is cut to maximumDeltaTime. All the clocks below
  // advance from this clamped value.
  float dt = std::clamp(dtIn, 0.f, time_.maximumDeltaTime);
  time_.frameCount++;
  time_.unscaledDeltaTime = dt;
  time_.unscaledTime += dt;
  time_.realtimeSinceStartup += dt;
  // Ignores the size of timeScale: at 0.5 with dt 0.02, time gains 0.01 and unpausedTime gains
  // 0.02. At 0 both stand still.
  if (time_.timeScale > 0) time_.unpausedTime += dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;

  RunStartQueue();

  // Leftover time carries over. With fixedDeltaTime 0.02 and a frame delta of 0.05, two steps run
  // and 0.01 remains for the next frame.
  fixedAccumulator_ += time_.deltaTime;
  const float frameDelta = time_.deltaTime;
  // The small tolerance keeps rounding from pushing a step that is due into the next frame. The
  // loop relies on fixedDeltaTime being positive.
  while (fixedAccumulator_ >= time_.fixedDeltaTime - 1e-7) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = true;
    // Makes Time::deltaTime read as the step length inside FixedUpdate; the frame's own delta is
    // put back after each step.
    time_.deltaTime = time_.fixedDeltaTime;
    RunList(1);
    EachSystem(prof, [this](System& s) { s.FixedStep(time_.fixedDeltaTime); });
    {
      ProfileScope scope(prof, prof ? prof->Section("routines") : -1);
      scheduler_.TickFixed();
    }
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
    // Lets components enabled during this step start before the next step or Update, since
    // TickList skips those not started.
    RunStartQueue();
  }

  RunList(0);
  EachSystem(prof, [](System& s) { s.AfterUpdate(); });
  {
    ProfileScope scope(prof, prof ? prof->Section("routines") : -1);
    scheduler_.TickInvokes();
    scheduler_.TickRoutines();
  }
  RunList(2);
  EachSystem(prof, [](System& s) { s.LateFrame(); });

  scenes_.Tick();
  ProcessDestruction();
  // Follows destruction, which leaves nulls in the lists. Those left by the scene switch below
  // wait for the next frame, and TickList skips them.
  CompactLists();
  scenes_.ApplyPending();
  EachSystem(prof, [](System& s) { s.EndFrame(); });
  EachSystem(prof, [](System& s) { s.Render(); });
  if (prof) prof->EndFrame();

  // If no runtime was current on entry, this one stays current.
  g_current = saved ? saved : this;
}

void Runtime::RunFrames(int frames, float dt) {
  for (int i = 0; i < frames; ++i) Step(dt);
}

// Tests pred before the first frame and again after the last, so success on the final frame still
// counts. The limit is scaled game time, which does not advance while timeScale is 0.
bool Runtime::RunUntil(const std::function<bool()>& pred, float maxSeconds, float dt) {
  double end = time_.time + maxSeconds;
  while (!pred()) {
    if (time_.time >= end) return false;
    Step(dt);
  }
  return true;
}

// --- time ---------------------------------------------------------------------------------------
TimeState& Time::state() { return Runtime::Current().time(); }
// Like the accessors below, goes through Runtime::Current, so it throws std::logic_error when no
// runtime exists.
float Time::time() { return float(state().time); }
float Time::deltaTime() { return state().deltaTime; }
float Time::unscaledTime() { return float(state().unscaledTime); }
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
float Time::realtimeSinceStartup() { return float(state().realtimeSinceStartup); }
float Time::unpausedTime() { return float(state().unpausedTime); }
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
float Time::timeScale() { return state().timeScale; }
// A negative scale is stored as 0, which pauses game time.
void Time::SetTimeScale(float s) { state().timeScale = std::max(0.f, s); }
uint64_t Time::frameCount() { return state().frameCount; }

// Without a runtime, callers share one fallback generator, whose sequence is separate from any
// runtime's seeded one.
Random& Random::Global() {
  if (auto* rt = Runtime::TryCurrent()) return rt->random();
  static Random fallback;
  return fallback;
}

}  // namespace engine
