/*
 * Turns the command line into a ParsedOptions by looking each argument up in a table of rows, and
 * prints the same table as the usage text. Modules add their rows to the Registry first; Parse
 * then walks the arguments, lets the row's ValueRule check the value and convert a number, and
 * fills the maps that the getters read. Numbers are kept typed beside their text, so a getter
 * converts no text. Parse stops at the first error, and what earlier arguments stored in the
 * result stays there.
 */
#include "app/Options.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Compat.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace app {

// A flag that was given is stored as an empty string, so it returns that and not the fallback; Has
// tells the two cases apart.
std::string ParsedOptions::Get(const std::string& name, const std::string& fallback) const {
  auto it = values.find(name);
  return it == values.end() ? fallback : it->second;
}

// Looks only among the values read by an Integer rule: an option with a text or Number rule gives
// the fallback even when it was typed.
long long ParsedOptions::GetInt(const std::string& name, long long fallback) const {
  auto it = integers.find(name);
  return it == integers.end() ? fallback : it->second;
}

// An option with an Integer rule can be read here too, widened to double.
double ParsedOptions::GetNumber(const std::string& name, double fallback) const {
  if (auto it = numbers.find(name); it != numbers.end()) return it->second;
  if (auto it = integers.find(name); it != integers.end()) return double(it->second);
  return fallback;
}

ValueRule ValueRule::Integer(long long lo, long long hi) {
  ValueRule r;
  r.kind_ = Kind::Integer;
  r.ilo_ = lo;
  r.ihi_ = hi;
  return r;
}

ValueRule ValueRule::Number(double lo, double hi) {
  ValueRule r;
  r.kind_ = Kind::Number;
  r.dlo_ = lo;
  r.dhi_ = hi;
  return r;
}

// Writes to `out` only after every check has passed, so a refused value leaves no number behind.
// The text itself is stored by Parse.
std::string ValueRule::Apply(const std::string& name, const std::string& text, ParsedOptions& out) const {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  switch (kind_) {
    case Kind::Text:
      // A rule made from nullptr, or by default, holds no function and accepts any text.
      return text_ ? text_(text) : "";
    case Kind::Integer: {
      const std::string range = fmt::format("a whole number from {} to {}", ilo_, ihi_);
      long long n = 0;
      auto [end, ec] = std::from_chars(first, last, n);
      // Tested first because digits that overflow, such as 99999999999999999999, also set an error
      // code and would otherwise be called not a whole number.
      if (ec == std::errc::result_out_of_range) return "out of range: must be " + range;
      // The whole text must be used up: "12abc" reads 12 but stops at the 'a', so it is refused.
      if (ec != std::errc() || end != last) return "not a whole number: must be " + range;
      if (n < ilo_ || n > ihi_) return "must be " + range;
      out.integers[name] = n;
      return "";
    }
    case Kind::Number: {
      const std::string range = fmt::format("a number from {} to {}", dlo_, dhi_);
      double d = 0;
      auto [end, ec] = engine::compat::from_chars(first, last, d, std::chars_format::general);
      if (ec == std::errc::result_out_of_range) return "out of range: must be " + range;
      if (ec != std::errc() || end != last) return "not a number: must be " + range;
      if (!(d >= dlo_ && d <= dhi_)) return "must be " + range;  // NaN fails here too
      out.numbers[name] = d;
      return "";
    }
  }
  return "";
}

// Built on the first call, so a module can add rows from anywhere without depending on the order
// of static initialisation.
Options& Options::Registry() {
  static Options o;
  return o;
}

void Options::Add(Option o) {
  // Replacing in place keeps names unique, which the lookup in Parse relies on, and keeps the
  // row's position in the usage text.
  for (auto& r : rows_)
    if (r.name == o.name) {
      r = std::move(o);
      return;
    }
  rows_.push_back(std::move(o));
}

// `error` may be null when the caller needs only the result. For "--frames=600" the text "600"
// goes into values and the number 600 into integers.
bool Options::Parse(int argc, const char* const* argv, ParsedOptions& out, std::string* error) const {
  auto fail = [&](std::string m) {
    if (error) *error = std::move(m);
    return false;
  };
  // Starts at 1 because argv[0] is the program.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0 || arg.size() == 2)
      return fail("unexpected argument '" + arg + "' (options start with --)");
    std::string name = arg.substr(2), value;
    bool inlineValue = false;
    // Splits at the first '=', so "--name=a=b" gives the value "a=b".
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    auto row = std::find_if(rows_.begin(), rows_.end(), [&](const Option& o) { return o.name == name; });
    if (row == rows_.end()) return fail("unknown option '--" + name + "'");
    if (row->valueName.empty()) {
      if (inlineValue) return fail("option '--" + name + "' takes no value");
      out.values[name] = "";
      continue;
    }
    if (!inlineValue) {
      if (i + 1 >= argc) return fail("option '--" + name + "' needs a value (" + row->valueName + ")");
      // Takes the next argument as it stands, leading dashes included, and moves past it so the
      // loop does not read it as an option.
      value = argv[++i];
    }
    if (value.empty()) return fail("option '--" + name + "' needs a value (" + row->valueName + "), not an empty one");
    if (std::string why = row->check.Apply(name, value, out); !why.empty())
      return fail("bad value '" + value + "' for '--" + name + "': " + why);
    // When an option is repeated the last value wins, here and in the number maps alike.
    out.values[name] = value;
  }
  return true;
}

std::string Options::Usage(const std::string& program) const {
  std::string s = "usage: " + program + " [options]\n\noptions:\n";
  // The widest "name VALUE" without its dashes. As `left` adds two dashes, the padding below is at
  // least 4 and the unsigned subtraction cannot wrap: with a width of 12, "--data-dir DIR" (14)
  // gets 4 spaces and "--help" (6) gets 12.
  size_t width = 0;
  for (auto& r : rows_) width = std::max(width, r.name.size() + (r.valueName.empty() ? 0 : r.valueName.size() + 1));
  for (auto& r : rows_) {
    std::string left = "--" + r.name + (r.valueName.empty() ? "" : " " + r.valueName);
    s += "  " + left + std::string(width + 4 - left.size() + 2, ' ') + r.help + "\n";
  }
  return s;
}

ValueRule IntegerBetween(long long lo, long long hi) { return ValueRule::Integer(lo, hi); }
ValueRule NumberBetween(double lo, double hi) { return ValueRule::Number(lo, hi); }

void AddStandardOptions(Options& o) {
  // Only asks whether the name is known; the level is parsed again when it is applied.
  auto logLevel = [](const std::string& v) -> std::string {
    engine::LogLevel l;
    return engine::Log::LevelFromName(v, l) ? "" : "must be debug, info, warning or error";
  };
  o.Add({"help", "", "show this list and exit", nullptr});
  o.Add({"headless", "", "run without a window, sound card or GPU (fixed frame delta)", nullptr});
  o.Add({"scene", "NAME", "start in the named scene", nullptr});
  o.Add({"frames", "N", "run N frames with a fixed 1/60 s step, then exit (0 = until closed)",
         IntegerBetween(0, 100000000)});
  o.Add({"screenshot", "FILE", "write a PNG of what the window shows after the last frame", nullptr});
  // The upper bound is the largest long long, so every seed that GetInt can return without a sign
  // is accepted.
  o.Add({"seed", "N", "seed of the game's random source", IntegerBetween(0, 9223372036854775807LL)});
  o.Add({"data-dir", "DIR", "where the player's files are kept (see below for the default)", nullptr});
  o.Add({"fullscreen", "", "start fullscreen (F11 toggles)", nullptr});
  o.Add({"width", "PIXELS", "window width (default 1280)", IntegerBetween(320, 16384)});
  o.Add({"height", "PIXELS", "window height (default 720)", IntegerBetween(180, 16384)});
  o.Add({"no-vsync", "", "present frames without waiting for the display", nullptr});
  o.Add({"memory-report", "", "on exit, print the peak resident memory and the heap in use after the last frame",
         nullptr});
  o.Add({"log-level", "LEVEL", "what the log prints: debug, info (default), warning or error", logLevel});
}

std::string FilesAndEnvironmentHelp() {
  // The folders are looked up at the time of the call, so a --data-dir has to be applied before
  // this for the text to show it.
  return fmt::format(
      "\nfiles:\n"
      "  the player's files (prefs.db with the progress and settings, the analytics log, the ads consent)\n"
      "  are kept in --data-dir DIR, else $BLASTARA_DATA_DIR, else $XDG_DATA_HOME/blastara,\n"
      "  else ~/.local/share/blastara; here that is {}\n"
      "  (simulations with --matches or --balance and no --data-dir use a fresh temporary folder)\n"
      "  authored data is read from $BLASTARA_ASSETS, else an assets folder beside or above the\n"
      "  program; here that is {}\n"
      "\nenvironment:\n"
      "  BLASTARA_DATA_DIR    the folder of the player's files\n"
      "  BLASTARA_ASSETS      the folder of the authored data\n"
      "  XDG_DATA_HOME, HOME  where the default folder of the player's files is\n"
      "  SDL_VIDEODRIVER, SDL_AUDIODRIVER  pick SDL's display and sound drivers (offscreen, dummy...)\n",
      engine::Paths::DataDir().string(), engine::Paths::AssetRoot().string());
}

}  // namespace app
