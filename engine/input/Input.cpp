/*
 * Holds what the devices reported and shows it to readers as a state that is stable for one frame.
 * BeginFrame closes the last frame by dropping finished pointers, clearing edges and letting
 * through changes that had to wait; the feeding calls then add this frame's events. Keys and pad
 * buttons go through Feed, which can hold a change back a frame, while named buttons go straight
 * to Show. Named axes and buttons are read through the Passes filter, raw devices and pointers are
 * not.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

Input& Input::Get() {
  static Input in;
  return in;
}

// The result points into pointers_, so it must not be kept past a PointerDown or BeginFrame, which
// can move or erase the entries.
const Pointer* Input::FindPointer(int id) const {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

// A name has to be on the list of every blocker. If a menu lets "Pause" through and a second owner
// does not, "Pause" is blocked; with no blockers everything passes.
bool Input::Passes(const std::string& name) const {
  for (const auto& b : blockers_)
    if (std::find(b.passing.begin(), b.passing.end(), name) == b.passing.end()) return false;
  return true;
}

void Input::BlockActions(const void* owner, std::vector<std::string> passing) {
  UnblockActions(owner);
  blockers_.push_back({owner, std::move(passing)});
}

void Input::UnblockActions(const void* owner) {
  std::erase_if(blockers_, [owner](const Blocker& b) { return b.owner == owner; });
}

float Input::GetAxis(const std::string& name) const {
  if (!Passes(name)) return 0.f;
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.f : it->second;
}
bool Input::GetButton(const std::string& name) const {
  if (!Passes(name)) return false;
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.held;
}
// SetButton keeps updating the state while a blocker hides it. A button pressed under a block and
// still held when a later frame lifts it reads as held, with no press edge.
bool Input::GetButtonDown(const std::string& name) const {
  if (!Passes(name)) return false;
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.down;
}
bool Input::GetButtonUp(const std::string& name) const {
  if (!Passes(name)) return false;
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.up;
}

void Input::BeginFrame() {
  // Must come before the pending ends are applied: an end set first would be erased here before
  // any reader saw it.
  std::erase_if(pointers_, [](const Pointer& p) {
    return p.phase == PointerPhase::Ended || p.phase == PointerPhase::Canceled;
  });
  for (auto& p : pointers_) {
    p.phase = PointerPhase::Stationary;
    p.delta = Vec2(0);
  }
  for (const PendingEnd& end : pendingEnds_)
    for (auto& p : pointers_)
      if (p.id == end.id) {
        // Delta was just zeroed, so it covers only the way from the last known position to the
        // lift: a press at x 10 lifted at x 14 shows 4 here.
        p.delta = end.position - p.position;
        p.position = end.position;
        p.phase = PointerPhase::Ended;
      }
  pendingEnds_.clear();
  for (auto& [n, b] : buttons_) b.down = b.up = false;
  NextFrame(keys_);
  NextFrame(padButtons_);
  for (auto& [n, a] : padAxes_) {
    a.high = a.low = a.value;
    a.moved = false;
  }
  mouseDelta_ = Vec2(0);
  mouseWheel_ = 0;
  text_.clear();
}

void Input::PointerDown(int id, Vec2 pos) {
  // Down again before the frame saw it lift: one touch that went on.
  std::erase_if(pendingEnds_, [id](const PendingEnd& e) { return e.id == id; });
  // Reusing the entry keeps ids unique in the list, which lets the other pointer methods stop at
  // the first match.
  for (auto& p : pointers_)
    if (p.id == id) {
      p.position = pos;
      p.phase = PointerPhase::Began;
      return;
    }
  pointers_.push_back({id, pos, Vec2(0), PointerPhase::Began});
}

bool Input::EndPending(int id) const {
  return std::any_of(pendingEnds_.begin(), pendingEnds_.end(), [id](const PendingEnd& e) { return e.id == id; });
}

void Input::PointerMove(int id, Vec2 pos) {
  for (auto& p : pointers_)
    if (p.id == id) {
      if (p.phase == PointerPhase::Ended || p.phase == PointerPhase::Canceled || EndPending(id)) return;
      // Several moves in one frame add up: from x 10 to 13 to 18 gives a delta of 8.
      p.delta += pos - p.position;
      p.position = pos;
      // A new press stays Began even if it moves at once, or readers would miss the press.
      if (p.phase != PointerPhase::Began) p.phase = PointerPhase::Moved;
      return;
    }
}

void Input::PointerUp(int id, Vec2 pos) {
  for (auto& p : pointers_)
    if (p.id == id) {
      if (p.phase == PointerPhase::Began) {
        // Lifted in the frame it landed: this frame shows the press, the next one the release,
        // so a quick tap still presses and clicks.
        std::erase_if(pendingEnds_, [id](const PendingEnd& e) { return e.id == id; });
        pendingEnds_.push_back({id, pos});
        return;
      }
      // An id that is not in the list falls through the loop, so a stray lift does nothing.
      p.delta += pos - p.position;
      p.position = pos;
      p.phase = PointerPhase::Ended;
      return;
    }
}

void Input::SetAxis(const std::string& name, float value) { axes_[name] = std::clamp(value, -1.f, 1.f); }

// Sets an edge only on a real change, so feeding the same state again is harmless. It never clears
// edges; that is left to the start of the next frame.
void Input::Show(Btn& b, bool held) {
  if (held && !b.held) b.down = true;
  if (!held && b.held) b.up = true;
  b.held = held;
}

void Input::SetButton(const std::string& name, bool held) { Show(buttons_[name], held); }

// Press and release in one frame: the press shows (held, down) and want turns false, then
// NextFrame sees want differ from held and shows the release. Only the latest state waits, so a
// press, release and press in one frame reads as one press that goes on.
void Input::Feed(std::unordered_map<std::string, Btn>& m, const std::string& name, bool held) {
  auto& b = m[name];
  b.want = held;
  // A frame shows one change of each key; a second one (a quick tap's release) shows in the next.
  if (b.down || b.up) return;
  Show(b, held);
}

void Input::NextFrame(std::unordered_map<std::string, Btn>& m) {
  for (auto& [n, b] : m) {
    b.down = b.up = false;
    if (b.want != b.held) Show(b, b.want);
  }
}

// Clears captures and blocks along with the device state, so their owners must set them again. The
// screen size is kept.
void Input::Reset() {
  pointers_.clear();
  pendingEnds_.clear();
  captors_.clear();
  blockers_.clear();
  axes_.clear();
  buttons_.clear();
  keys_.clear();
  padButtons_.clear();
  padAxes_.clear();
  gamepadConnected_ = false;
  mousePosition_ = mouseDelta_ = Vec2(0);
  mouseWheel_ = 0;
  text_.clear();
  acceleration_ = Vec3(0);
}

namespace {
// Null for a name never fed. Using find instead of [] keeps the getters const and stops queries
// from adding entries.
template <class M>
const auto* lookup(const M& m, const std::string& name) {
  auto it = m.find(name);
  return it == m.end() ? nullptr : &it->second;
}
}  // namespace

void Input::SetKey(const std::string& name, bool held) { Feed(keys_, name, held); }
bool Input::GetKey(const std::string& name) const {
  auto* b = lookup(keys_, name);
  return b && b->held;
}
bool Input::GetKeyDown(const std::string& name) const {
  auto* b = lookup(keys_, name);
  return b && b->down;
}
bool Input::GetKeyUp(const std::string& name) const {
  auto* b = lookup(keys_, name);
  return b && b->up;
}
void Input::ReleaseAllKeys() {
  // The names are already in the map, so Feed inserts nothing and the loop's iterators stay valid.
  // A key pressed this very frame still shows its press first.
  for (auto& [n, b] : keys_) Feed(keys_, n, false);
  for (auto& [n, b] : padButtons_) Feed(padButtons_, n, false);
}
void Input::SetGamepadAxis(const std::string& name, float value) {
  PadAxis& a = padAxes_[name];
  a.value = std::clamp(value, -1.f, 1.f);
  // Where it stood when the frame began was seen by the last frame; this one spans its moves.
  a.high = a.moved ? std::max(a.high, a.value) : a.value;
  a.low = a.moved ? std::min(a.low, a.value) : a.value;
  a.moved = true;
}
float Input::GetGamepadAxis(const std::string& name) const {
  auto* a = lookup(padAxes_, name);
  return a ? a->value : 0.f;
}
float Input::GetGamepadAxisHigh(const std::string& name) const {
  auto* a = lookup(padAxes_, name);
  return a ? a->high : 0.f;
}
float Input::GetGamepadAxisLow(const std::string& name) const {
  auto* a = lookup(padAxes_, name);
  return a ? a->low : 0.f;
}
void Input::SetGamepadButton(const std::string& name, bool held) { Feed(padButtons_, name, held); }
bool Input::GetGamepadButton(const std::string& name) const {
  auto* b = lookup(padButtons_, name);
  return b && b->held;
}
bool Input::GetGamepadButtonDown(const std::string& name) const {
  auto* b = lookup(padButtons_, name);
  return b && b->down;
}
// Canceled pointers stay in the list for readers to see until the next BeginFrame erases them.
void Input::CancelAllPointers() {
  // A finger already lifted ends as the tap it was.
  for (auto& p : pointers_)
    if (p.phase != PointerPhase::Ended && !EndPending(p.id)) p.phase = PointerPhase::Canceled;
}

void Input::SetPointerCapture(const void* owner, bool captured) {
  // Erasing first means an owner counts once however often it captures, so a single release is
  // enough.
  std::erase(captors_, owner);
  if (captured) captors_.push_back(owner);
}

}  // namespace engine
