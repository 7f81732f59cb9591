#pragma once
// The command line as a table: every option is one row (name, value name, help, rule), so a
// module that needs a switch adds a row and --help lists it.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace app {

struct ParsedOptions {
  std::map<std::string, std::string> values;  // as typed; flags map to ""
  // Numeric options, read once when the line was parsed.
  std::map<std::string, long long> integers;
  std::map<std::string, double> numbers;
  bool Has(const std::string& name) const { return values.count(name) > 0; }
  std::string Get(const std::string& name, const std::string& fallback = "") const;
  // The value of a whole-number (or number) option; `fallback` when it was not given.
  long long GetInt(const std::string& name, long long fallback) const;
  double GetNumber(const std::string& name, double fallback) const;
};

// How an option's value is checked and, for numbers, read. Every number on the command line is
// parsed here and nowhere else.
class ValueRule {
 public:
  using TextCheck = std::function<std::string(const std::string&)>;
  ValueRule() = default;
  ValueRule(std::nullptr_t) {}
  // A check of a text value: returns the reason it is wrong, empty when it is fine.
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, ValueRule> && std::is_invocable_r_v<std::string, F&, const std::string&>)
  ValueRule(F check) : text_(std::move(check)) {}

  static ValueRule Integer(long long lo, long long hi);
  static ValueRule Number(double lo, double hi);

  // The reason `text` is wrong, or empty with the number (if any) stored under `name` in `out`.
  std::string Apply(const std::string& name, const std::string& text, ParsedOptions& out) const;

 private:
  enum class Kind { Text, Integer, Number };
  Kind kind_ = Kind::Text;
  TextCheck text_;
  long long ilo_ = 0, ihi_ = 0;
  double dlo_ = 0, dhi_ = 0;
};

struct Option {
  std::string name;       // without the leading "--"
  std::string valueName;  // empty: a flag that takes no value
  std::string help;
  ValueRule check;        // values are never empty; this checks the rest
};

class Options {
 public:
  // The program's table; modules add their rows before main parses.
  static Options& Registry();
  void Add(Option o);  // a second row with the same name replaces the first
  const std::vector<Option>& rows() const { return rows_; }
  // Accepts "--name value" and "--name=value". False, with the reason, on anything else.
  bool Parse(int argc, const char* const* argv, ParsedOptions& out, std::string* error) const;
  std::string Usage(const std::string& program) const;

 private:
  std::vector<Option> rows_;
};

// The usual kinds of value: a whole number or a number within bounds (both ends included).
ValueRule IntegerBetween(long long lo, long long hi);
ValueRule NumberBetween(double lo, double hi);

// --help, --headless, --scene, --screenshot, --frames, --seed, --data-dir, --fullscreen, --width,
// --height, --no-vsync, --log-level.
void AddStandardOptions(Options& o);

// For --help: where the player's files and the authored data are, and the environment the game reads.
std::string FilesAndEnvironmentHelp();

}  // namespace app
