#pragma once
// The command line as a table: every option is one row (name, value name, help, check), so a
// module that needs a switch adds a row and --help lists it.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace app {

struct Option {
  std::string name;       // without the leading "--"
  std::string valueName;  // empty: a flag that takes no value
  std::string help;
  // Returns an error text for a bad value, empty when it is fine.
  std::function<std::string(const std::string&)> check;
};

struct ParsedOptions {
  std::map<std::string, std::string> values;  // flags map to ""
  bool Has(const std::string& name) const { return values.count(name) > 0; }
  std::string Get(const std::string& name, const std::string& fallback = "") const;
  long long GetInt(const std::string& name, long long fallback) const;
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

// Checks for the usual kinds of value.
std::function<std::string(const std::string&)> IntegerBetween(long long lo, long long hi);

// --help, --headless, --scene, --screenshot, --frames, --seed, --data-dir, --fullscreen, --width,
// --height, --no-vsync.
void AddStandardOptions(Options& o);

}  // namespace app
