/*
 * Reads a JSON description of named axes and buttons and, on Apply, works out their values from
 * the raw keys, pad and mouse held by Input. Parsing is strict: the helpers throw with the place
 * of the mistake in the message, and Load turns that into an error string and an empty map. Apply
 * belongs after Input::BeginFrame and the frame's device events, because BeginFrame clears the
 * button edges that Apply causes. The map itself holds no per-frame state.
 */
#include "engine/input/InputMap.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"

namespace engine {
namespace {
using nlohmann::json;

// A missing key gives an empty list, and a single string counts as a list of one, so "keys":
// "Space" works like "keys": ["Space"].
std::vector<std::string> strings(const json& s, const char* key, const std::string& where) {
  std::vector<std::string> out;
  if (!s.contains(key)) return out;
  const json& v = s.at(key);
  if (v.is_string()) return {v.get<std::string>()};
  if (!v.is_array()) throw std::runtime_error(where + ": \"" + key + "\" must be a list of names");
  for (auto& e : v) {
    if (!e.is_string()) throw std::runtime_error(where + ": \"" + key + "\" must be a list of names");
    out.push_back(e.get<std::string>());
  }
  return out;
}

float number(const json& s, const char* key, float fallback, const std::string& where) {
  if (!s.contains(key)) return fallback;
  // The check is made on the float, so a number too large for one, such as 1e40, is refused as
  // well.
  if (!s.at(key).is_number() || !std::isfinite(s.at(key).get<float>()))
    throw std::runtime_error(where + ": \"" + key + "\" must be a number");
  return s.at(key).get<float>();
}

// A missing field comes back empty, which the evaluating code takes as not set.
std::string text(const json& s, const char* key, const std::string& where) {
  if (!s.contains(key)) return {};
  if (!s.at(key).is_string()) throw std::runtime_error(where + ": \"" + key + "\" must be a name");
  return s.at(key).get<std::string>();
}

InputMap::Source source(const json& s, const std::string& where, bool axis) {
  if (!s.is_object()) throw std::runtime_error(where + ": each source must be an object");
  static const char* known[] = {"positive", "negative", "keys", "gamepadButtons", "requires", "excludes", "gamepadAxis",
                                "mouseDelta", "while", "scale", "deadZone", "threshold", "invert"};
  for (auto it = s.begin(); it != s.end(); ++it) {
    bool ok = false;
    // Unknown fields are errors so that a misspelt name is reported instead of silently leaving a
    // default in place.
    for (auto* k : known) ok |= it.key() == k;
    if (!ok) throw std::runtime_error(where + ": unknown field \"" + it.key() + "\"");
  }
  InputMap::Source src;
  src.positive = strings(s, "positive", where);
  src.negative = strings(s, "negative", where);
  src.keys = strings(s, "keys", where);
  src.gamepadButtons = strings(s, "gamepadButtons", where);
  src.requireKeys = strings(s, "requires", where);
  src.excludeKeys = strings(s, "excludes", where);
  src.gamepadAxis = text(s, "gamepadAxis", where);
  src.mouseDelta = text(s, "mouseDelta", where);
  src.whileKey = text(s, "while", where);
  src.scale = number(s, "scale", 1.f, where);
  src.deadZone = number(s, "deadZone", 0.15f, where);
  src.threshold = number(s, "threshold", 0.5f, where);
  if (s.contains("invert") && !s.at("invert").is_boolean())
    throw std::runtime_error(where + ": \"invert\" must be true or false");
  src.invert = s.value("invert", false);
  if (!src.mouseDelta.empty() && src.mouseDelta != "x" && src.mouseDelta != "y")
    throw std::runtime_error(where + ": \"mouseDelta\" must be \"x\" or \"y\"");
  // requires, excludes and while are left out on purpose of this test: they only limit a source
  // and give no value by themselves.
  bool any = !src.positive.empty() || !src.negative.empty() || !src.keys.empty() || !src.gamepadButtons.empty() ||
             !src.gamepadAxis.empty() || !src.mouseDelta.empty();
  if (!any) throw std::runtime_error(where + ": the source names no key, button or axis");
  if (axis && (!src.keys.empty() || !src.gamepadButtons.empty()))
    throw std::runtime_error(where + ": an axis source uses \"positive\"/\"negative\", not \"keys\"");
  return src;
}

std::vector<InputMap::Entry> entries(const json& j, const char* key, bool axis) {
  std::vector<InputMap::Entry> out;
  if (!j.contains(key)) return out;
  if (!j.at(key).is_object()) throw std::runtime_error(std::string("\"") + key + "\" must be an object");
  for (auto it = j.at(key).begin(); it != j.at(key).end(); ++it) {
    InputMap::Entry e;
    e.name = it.key();
    // Becomes the start of each message, for example: axis "Horizontal" source 2. Sources are
    // counted from 1 there.
    std::string where = std::string(axis ? "axis" : "button") + " \"" + e.name + "\"";
    const json& v = it.value();
    if (v.is_object())
      e.sources.push_back(source(v, where, axis));
    else if (v.is_array())
      for (size_t i = 0; i < v.size(); ++i) e.sources.push_back(source(v[i], where + " source " + std::to_string(i + 1), axis));
    else
      throw std::runtime_error(where + ": expected a list of sources");
    out.push_back(std::move(e));
  }
  return out;
}

bool anyKey(const Input& in, const std::vector<std::string>& keys) {
  for (auto& k : keys)
    if (in.GetKey(k)) return true;
  return false;
}

// True means the source may act. One of the required keys is enough, not all of them, and one
// excluded key is enough to stop it; empty lists set no condition.
bool gated(const Input& in, const InputMap::Source& s) {
  if (!s.requireKeys.empty() && !anyKey(in, s.requireKeys)) return false;
  if (anyKey(in, s.excludeKeys)) return false;
  return true;
}

float deadZoned(float v, float dz) {
  float a = std::abs(v);
  if (a <= dz) return 0.f;
  // Rescales what is left beyond the dead zone so the value grows from 0 instead of jumping: with
  // 0.15, an input of 0.575 gives 0.425 / 0.85 = 0.5, and 1 still gives 1. The floor on the
  // divisor covers a dead zone of 1 or more.
  return std::copysign(std::min(1.f, (a - dz) / std::max(1e-4f, 1.f - dz)), v);
}

float axisValue(const Input& in, const InputMap::Source& s) {
  if (!gated(in, s)) return 0.f;
  float v = 0;
  // Opposite keys held together cancel to 0, which leaves the pad or mouse free to win below.
  if (!s.positive.empty() || !s.negative.empty()) v = float(anyKey(in, s.positive)) - float(anyKey(in, s.negative));
  if (!s.gamepadAxis.empty()) {
    float g = deadZoned(in.GetGamepadAxis(s.gamepadAxis), s.deadZone);
    // The inputs of one source are not added: the larger magnitude wins, and a tie keeps the
    // earlier one.
    if (std::abs(g) > std::abs(v)) v = g;
  }
  if (!s.mouseDelta.empty() && (s.whileKey.empty() || in.GetKey(s.whileKey))) {
    float m = s.mouseDelta == "x" ? in.mouseDelta().x : in.mouseDelta().y;
    // This compares raw pixels with key and stick values of at most 1, since scale comes later; a
    // mouse move of a few pixels therefore beats a held key in the same source.
    if (std::abs(m) > std::abs(v)) v = m;
  }
  v *= s.scale;
  return s.invert ? -v : v;
}

bool buttonHeld(const Input& in, const InputMap::Source& s) {
  if (!gated(in, s)) return false;
  if (anyKey(in, s.keys) || anyKey(in, s.positive)) return true;
  for (auto& b : s.gamepadButtons)
    if (in.GetGamepadButton(b)) return true;
  if (!s.gamepadAxis.empty()) {
    // The furthest the axis went this frame, so a quick pull of a trigger is not missed.
    float g = s.invert ? -in.GetGamepadAxisLow(s.gamepadAxis) : in.GetGamepadAxisHigh(s.gamepadAxis);
    if (g >= s.threshold) return true;
  }
  return false;
}
}  // namespace

// Throws on the first mistake, so a map is either complete or not made at all. A top-level
// "comment" is accepted and ignored.
InputMap InputMap::FromJson(const json& j) {
  if (!j.is_object()) throw std::runtime_error("the input map must be a JSON object");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "axes" && it.key() != "buttons" && it.key() != "comment")
      throw std::runtime_error("unknown section \"" + it.key() + "\" (expected \"axes\" and \"buttons\")");
  InputMap m;
  m.axes_ = entries(j, "axes", true);
  m.buttons_ = entries(j, "buttons", false);
  return m;
}

// error may be null and is written only on failure. A caller that tests it for success, as
// LoadDefault does, must pass in an empty string.
InputMap InputMap::Load(const std::filesystem::path& file, std::string* error) {
  std::ifstream f(file);
  if (!f) {
    if (error) *error = "cannot open " + file.string();
    return {};
  }
  try {
    json j = json::parse(f);
    return FromJson(j);
  } catch (const std::exception& e) {
    if (error) *error = file.string() + ": " + e.what();
    return {};
  }
}

InputMap InputMap::LoadDefault() {
  std::string err;
  auto file = Paths::AssetRoot() / "data" / "InputMap.json";
  InputMap m = Load(file, &err);
  // The program goes on with an empty map, whose Apply writes nothing.
  if (!err.empty()) Log::Errorf("input map not loaded, keyboard and gamepad controls are off: {}", err);
  return m;
}

void InputMap::Apply(Input& in) const {
  for (auto& a : axes_) {
    float best = 0;
    for (auto& s : a.sources) {
      float v = axisValue(in, s);
      // Across sources too the largest magnitude wins, with its sign: 0.4 and -0.7 give -0.7. An
      // axis without sources is set to 0.
      if (std::abs(v) > std::abs(best)) best = v;
    }
    // SetAxis limits the result to -1..1, so mouse sources need a fitting scale: 20 pixels at 0.02
    // give 0.4, but at 0.1 they give 2, cut to 1.
    in.SetAxis(a.name, best);
  }
  for (auto& b : buttons_) {
    bool held = false;
    for (auto& s : b.sources) held = held || buttonHeld(in, s);
    // Set each time, held or not, since the release edge comes from passing false after true.
    in.SetButton(b.name, held);
  }
}

}  // namespace engine
