#include "app/Options.h"

#include <algorithm>
#include <charconv>

namespace app {

std::string ParsedOptions::Get(const std::string& name, const std::string& fallback) const {
  auto it = values.find(name);
  return it == values.end() ? fallback : it->second;
}

long long ParsedOptions::GetInt(const std::string& name, long long fallback) const {
  auto it = values.find(name);
  if (it == values.end()) return fallback;
  long long v = fallback;
  std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
  return v;
}

Options& Options::Registry() {
  static Options o;
  return o;
}

void Options::Add(Option o) {
  for (auto& r : rows_)
    if (r.name == o.name) {
      r = std::move(o);
      return;
    }
  rows_.push_back(std::move(o));
}

bool Options::Parse(int argc, const char* const* argv, ParsedOptions& out, std::string* error) const {
  auto fail = [&](std::string m) {
    if (error) *error = std::move(m);
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0 || arg.size() == 2) return fail("unexpected argument '" + arg + "'");
    std::string name = arg.substr(2), value;
    bool inlineValue = false;
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Option& o) { return o.name == name; });
    if (row == rows_.end()) return fail("unknown option '--" + name + "'");
    if (row->valueName.empty()) {
      if (inlineValue) return fail("option '--" + name + "' takes no value");
    } else if (!inlineValue) {
      if (i + 1 >= argc) return fail("option '--" + name + "' needs a value (" + row->valueName + ")");
      value = argv[++i];
    }
    if (!row->valueName.empty() && row->check)
      if (std::string why = row->check(value); !why.empty())
        return fail("bad value '" + value + "' for '--" + name + "': " + why);
    out.values[name] = value;
  }
  return true;
}

std::string Options::Usage(const std::string& program) const {
  std::string s = "usage: " + program + " [options]\n\noptions:\n";
  size_t width = 0;
  for (auto& r : rows_) width = std::max(width, r.name.size() + (r.valueName.empty() ? 0 : r.valueName.size() + 1));
  for (auto& r : rows_) {
    std::string left = "--" + r.name + (r.valueName.empty() ? "" : " " + r.valueName);
    s += "  " + left + std::string(width + 4 - left.size() + 2, ' ') + r.help + "\n";
  }
  return s;
}

std::function<std::string(const std::string&)> IntegerBetween(long long lo, long long hi) {
  return [lo, hi](const std::string& v) -> std::string {
    long long n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size()) return "not a whole number";
    if (n < lo || n > hi) return "must be between " + std::to_string(lo) + " and " + std::to_string(hi);
    return "";
  };
}

void AddStandardOptions(Options& o) {
  auto notEmpty = [](const std::string& v) -> std::string { return v.empty() ? "must not be empty" : ""; };
  o.Add({"help", "", "show this list and exit", nullptr});
  o.Add({"headless", "", "run without a window, sound card or GPU (fixed frame delta)", nullptr});
  o.Add({"scene", "NAME", "start in the named scene", notEmpty});
  o.Add({"frames", "N", "run N frames with a fixed 1/60 s step, then exit (0 = until closed)",
         IntegerBetween(0, 100000000)});
  o.Add({"screenshot", "FILE", "write a PNG of what the window shows after the last frame", notEmpty});
  o.Add({"seed", "N", "seed of the game's random source", IntegerBetween(0, 9223372036854775807LL)});
  o.Add({"data-dir", "DIR", "where the player's files are kept", notEmpty});
  o.Add({"fullscreen", "", "start fullscreen (F11 toggles)", nullptr});
  o.Add({"width", "PIXELS", "window width (default 1280)", IntegerBetween(320, 16384)});
  o.Add({"height", "PIXELS", "window height (default 720)", IntegerBetween(180, 16384)});
  o.Add({"no-vsync", "", "present frames without waiting for the display", nullptr});
}

}  // namespace app
