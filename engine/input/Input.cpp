#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

Input& Input::Get() {
  static Input in;
  return in;
}

const Pointer* Input::FindPointer(int id) const {
  for (auto& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

float Input::GetAxis(const std::string& name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.f : it->second;
}
bool Input::GetButton(const std::string& name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.held;
}
bool Input::GetButtonDown(const std::string& name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.down;
}
bool Input::GetButtonUp(const std::string& name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.up;
}

void Input::BeginFrame() {
  std::erase_if(pointers_, [](const Pointer& p) {
    return p.phase == PointerPhase::Ended || p.phase == PointerPhase::Canceled;
  });
  for (auto& p : pointers_) {
    p.phase = PointerPhase::Stationary;
    p.delta = Vec2(0);
  }
  for (auto& [n, b] : buttons_) b.down = b.up = false;
}

void Input::PointerDown(int id, Vec2 pos) {
  for (auto& p : pointers_)
    if (p.id == id) {
      p.position = pos;
      p.phase = PointerPhase::Began;
      return;
    }
  pointers_.push_back({id, pos, Vec2(0), PointerPhase::Began});
}

void Input::PointerMove(int id, Vec2 pos) {
  for (auto& p : pointers_)
    if (p.id == id) {
      p.delta += pos - p.position;
      p.position = pos;
      if (p.phase != PointerPhase::Began) p.phase = PointerPhase::Moved;
      return;
    }
}

void Input::PointerUp(int id, Vec2 pos) {
  for (auto& p : pointers_)
    if (p.id == id) {
      p.delta += pos - p.position;
      p.position = pos;
      p.phase = PointerPhase::Ended;
      return;
    }
}

void Input::SetAxis(const std::string& name, float value) { axes_[name] = std::clamp(value, -1.f, 1.f); }

void Input::SetButton(const std::string& name, bool held) {
  auto& b = buttons_[name];
  if (held && !b.held) b.down = true;
  if (!held && b.held) b.up = true;
  b.held = held;
}

void Input::Reset() {
  pointers_.clear();
  axes_.clear();
  buttons_.clear();
  acceleration_ = Vec3(0);
}

}  // namespace engine
