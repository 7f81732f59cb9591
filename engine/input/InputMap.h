#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Input;

// The table that turns raw devices into the game's named axes and buttons, read from
// assets/data/InputMap.json. Each axis or button lists sources; an axis takes the source with
// the largest magnitude, a button is held while any source is.
//
//   "axes":    { "Horizontal": [ {"positive": ["D","Right"], "negative": ["A","Left"], "excludes": ["Left Ctrl"]},
//                                {"gamepadAxis": "leftx", "deadZone": 0.2} ],
//                "LookX":      [ {"mouseDelta": "x", "scale": 0.05, "while": "Mouse Left"} ] },
//   "buttons": { "Fire": [ {"keys": ["Space"]}, {"gamepadButtons": ["a"]},
//                          {"gamepadAxis": "righttrigger", "threshold": 0.5} ] }
//
// "requires" (any of these keys held) and "excludes" (none of them held) gate a source, so the
// arrows can move without a modifier and look with one.
class InputMap {
 public:
  struct Source {
    std::vector<std::string> positive, negative, keys, gamepadButtons, requireKeys, excludeKeys;
    std::string gamepadAxis;  // axis source, or button source with threshold
    std::string mouseDelta;   // "x" or "y"
    std::string whileKey;     // mouse delta counts only while this key is held ("" = always)
    float scale = 1.f;
    float deadZone = 0.15f;
    float threshold = 0.5f;
    bool invert = false;
  };
  struct Entry {
    std::string name;
    std::vector<Source> sources;
  };

  // Throws std::runtime_error naming the entry that is wrong.
  static InputMap FromJson(const nlohmann::json& j);
  // Reads a file; on failure returns an empty map and sets error (the file is left untouched).
  static InputMap Load(const std::filesystem::path& file, std::string* error);
  // assets/data/InputMap.json of the asset root; logs a clear line when it cannot be read.
  static InputMap LoadDefault();

  // Writes every mapped axis and button of this frame into `in`.
  void Apply(Input& in) const;

  const std::vector<Entry>& axes() const { return axes_; }
  const std::vector<Entry>& buttons() const { return buttons_; }
  bool empty() const { return axes_.empty() && buttons_.empty(); }

 private:
  std::vector<Entry> axes_, buttons_;
};

}  // namespace engine
