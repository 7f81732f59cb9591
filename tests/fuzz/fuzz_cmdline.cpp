// The command line: the input split at NUL bytes is argv, parsed against the game's own table,
// and every number read back the way main reads it. Only a refusal with its reason may come out.
#include <climits>

#include "FuzzSupport.h"
#include "app/GameStart.h"
#include "app/MatchRunner.h"
#include "app/Options.h"
#include "services/ServicesSystem.h"

namespace {
const app::Options& Table() {
  static app::Options o = [] {
    app::Options t;
    app::AddStandardOptions(t);
    app::AddGameStartOptions(t);
    app::AddMatchRunnerOptions(t);
    t.Add({"ads", "MODE", "", services::CheckAdsMode});
    t.Add({"offline", "", "", nullptr});
    return t;
  }();
  return o;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words{"blastara"};
  std::string cur;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(cur);
      cur.clear();
    } else {
      cur += char(data[i]);
    }
  }
  if (!cur.empty()) words.push_back(cur);
  std::vector<const char*> argv;
  for (auto& w : words) argv.push_back(w.c_str());
  try {
    app::ParsedOptions opt;
    std::string error;
    if (!Table().Parse(int(argv.size()), argv.data(), opt, &error)) {
      if (error.empty()) fuzz::Finding("a refused command line without a reason");
      return 0;
    }
    // A number the table accepted reads back as itself, never as the fallback.
    for (const char* n : {"frames", "seed", "width", "height", "level", "matches"})
      if (opt.Has(n) && opt.GetInt(n, LLONG_MIN) == LLONG_MIN) fuzz::Finding("an accepted number did not read back");
    (void)Table().Usage("blastara");
  } catch (const std::exception& e) {
    fuzz::Finding(e.what());
  }
  return 0;
}
