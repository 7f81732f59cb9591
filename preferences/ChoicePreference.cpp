/*
 * Reads and writes an integer preference limited to a short list of choices. Get sorts what the
 * store holds into a valid choice, a wrong or unreadable value, or nothing; the last two give the
 * default, and just the wrong one is logged.
 */
#include "preferences/ChoicePreference.h"

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"

namespace {
// Each bad value is named once per run, not on every read.
bool FirstReport(const std::string& key, const std::string& held) {
  static std::set<std::string> reported;
  // The line break keeps key and value apart, so "a" with "bc" and "ab" with "c" remain two
  // entries.
  return reported.insert(key + '\n' + held).second;
}

std::string Describe(const engine::PrefStore::Value& v) {
  if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
  // A float is refused even when it equals a choice: 2.0 is logged as "the number 2.000000".
  if (auto* f = std::get_if<float>(&v)) return "the number " + std::to_string(*f);
  return "the text \"" + std::get<std::string>(v).substr(0, 40) + "\"";
}
}  // namespace

bool ChoicePreference::Accepts(int value) const {
  // The search stops at count because unused slots hold 0, which would otherwise pass as a choice.
  return std::find(choices.begin(), choices.begin() + count, value) != choices.begin() + count;
}

int ChoicePreference::Get() const {
  auto& store = engine::Prefs::Store();
  std::string held;
  if (const auto* v = store.Find(key)) {
    if (auto* i = std::get_if<int>(v); i && Accepts(*i)) return *i;
    held = Describe(*v);
  } else if (store.Unreadable(key)) {
    held = "a value that cannot be read";
  } else {
    return defaultValue;
  }
  if (FirstReport(key, held)) {
    std::string list;
    for (size_t i = 0; i < count; ++i) list += (list.empty() ? "" : ", ") + std::to_string(choices[i]);
    engine::Log::Warningf("[Prefs] \"{}\" holds {}, not one of {}; {} is used and the stored value is kept until a "
                          "new choice is made",
                          key, held, list, defaultValue);
  }
  return defaultValue;
}

bool ChoicePreference::Set(int value) const {
  if (!Accepts(value)) return false;
  engine::Prefs::Store().SetInt(key, value);
  return true;
}
