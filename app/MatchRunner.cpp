#include "app/MatchRunner.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/GameStart.h"
#include "architecture/db/DBInt.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Runtime.h"
#include "input/AutoPlayer.h"
#include "match/GameManager.h"
#include "match/LevelData.h"
#include "match/MatchStats.h"
#include "onboarding/OnBoardingManager.h"
#include "scenes/SceneRegistry.h"

namespace app {
namespace {

using nlohmann::json;
using BaseArchitecture::Variables::DBInt;

// Resident memory now, in MB (0 where /proc is missing); watched across thousands of matches.
double ResidentMB() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long size = 0, resident = 0;
  int got = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  return got == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Bytes the program holds on the heap, in MB: unlike resident memory it does not move with the
// allocator's free lists, so it tells a leak from fragmentation.
double HeapInUseMB() {
  struct mallinfo2 mi = mallinfo2();
  return double(mi.uordblks + mi.hblkhd) / (1024.0 * 1024.0);
}

// VmHWM: the kernel updates the figure getrusage reports lazily, so it can trail the current size.
double PeakResidentMB() {
  double kb = 0;
  if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
    std::fclose(f);
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return std::max({kb, double(ru.ru_maxrss)}) / 1024.0;
}

double Round1(double v) { return std::round(v * 10) / 10; }

constexpr double kStuckSeconds = 600;  // a match that has not ended by then is reported as stuck

struct MatchResult {
  json j;
  int rank = 0;
  bool stuck = false;
  uint64_t frames = 0;
  double gameSeconds = 0;
  double heapMB = 0;
  double rssMB = 0;  // kept out of the match record, which must repeat exactly under a seed
};

json NullOr(const std::string& s) { return s.empty() ? json(nullptr) : json(s); }

MatchResult PlayIn(engine::Runtime& rt, uint64_t seed, AutoPlayer* autoplayer);

// The match in a runtime of its own when the runner has a setup, else in the shared one.
MatchResult PlayOne(engine::Runtime& shared, uint64_t seed, AutoPlayer* autoplayer, const MatchWorldSetup& fresh) {
  if (!fresh) return PlayIn(shared, seed, autoplayer);
  engine::Runtime::Options ro;
  ro.seed = seed;
  engine::Runtime rt(ro);
  scenes::RegisterAll(rt);
  AutoPlayer* own = fresh(rt);
  MatchResult r = PlayIn(rt, seed, own);
  r.rssMB = 0;  // measured by the caller once this runtime is gone
  return r;
}

MatchResult PlayIn(engine::Runtime& rt, uint64_t seed, AutoPlayer* autoplayer) {
  MatchResult r;
  auto level = rt.assets().Get<DBInt>("PersistedVariables/currentLevel");
  int levelBefore = level->GetValue();
  rt.random().Seed(seed);
  if (autoplayer) autoplayer->Reseed(seed * 7919 + 1);
  MatchStats::Reset();
  rt.scenes().LoadSceneNow("Blastara");
  const double start = rt.time().time;
  const uint64_t startFrame = rt.time().frameCount;
  const float dt = 1.f / 60.f;
  for (;;) {
    GameManager* gm = GameManager::Instance.get();
    if (gm && gm->HasGameEnded()) break;
    if (rt.time().time - start > kStuckSeconds) {
      r.stuck = true;
      break;
    }
    rt.Step(dt);
  }
  GameManager* gm = GameManager::Instance.get();
  EliminationData* human = gm ? gm->GetPlayer() : nullptr;
  r.rank = human ? human->playerRank : 0;
  r.frames = rt.time().frameCount - startFrame;
  r.gameSeconds = rt.time().time - start;
  const MatchStats& s = MatchStats::Current();
  json elim = json::array();
  for (auto& e : s.eliminations)
    elim.push_back({{"t", std::round((e.t - start) * 100) / 100}, {"victim", e.victim}, {"by", NullOr(e.by)}, {"with", NullOr(e.with)}});
  int bots = gm ? int(gm->players.size()) - (human ? 1 : 0) : 0;
  r.j = {{"seed", seed},
         {"level", levelBefore},
         {"bots", bots},
         {"rank", r.rank},
         {"gameSeconds", std::round(r.gameSeconds * 100) / 100},
         {"frames", r.frames},
         {"levelAfter", level->GetValue()},
         {"eliminations", elim},
         {"damageDealt", s.damageDealt},
         {"bombsThrown", s.bombsThrown},
         {"bombsPicked", s.bombsPicked},
         {"longestBotStandSeconds", std::round(s.longestBotStand * 100) / 100},
         {"longestBotStandOutsideViewSeconds", std::round(s.longestBotStandOutsideView * 100) / 100}};
  if (r.stuck) r.j["stuck"] = true;
  r.rssMB = Round1(ResidentMB());  // after the match, its scene still loaded
  r.heapMB = std::round(HeapInUseMB() * 100) / 100;
  return r;
}

// One tutorial level, from its scene load until its end popup has taken over (for level 2, once
// it has marked the onboarding done). No rank and no level advance: the tutorial has neither.
MatchResult PlayTutorialIn(engine::Runtime& rt, uint64_t seed, AutoPlayer* autoplayer) {
  MatchResult r;
  auto onboarding = rt.assets().Get<DBInt>("PersistedVariables/onBoardingLevel");
  const int tutorial = onboarding->GetValue();
  rt.random().Seed(seed);
  if (autoplayer) autoplayer->Reseed(seed * 7919 + 1);
  MatchStats::Reset();
  rt.scenes().LoadSceneNow(kOnboardingScene);
  const double start = rt.time().time;
  const uint64_t startFrame = rt.time().frameCount;
  const float dt = 1.f / 60.f;
  int bots = 0;
  for (;;) {
    OnBoardingManager* m = OnBoardingManager::Instance.get();
    if (m) bots = std::max(bots, int(m->aiBotsToMove.size()));
    if (m && m->endPopup() && onboarding->GetValue() != tutorial) {
      // The second level's end popup writes the onboarding's end when it starts.
      if (tutorial == 1 || onboarding->GetValue() >= 4) break;
    }
    if (rt.time().time - start > kStuckSeconds) {
      r.stuck = true;
      break;
    }
    rt.Step(dt);
  }
  r.frames = rt.time().frameCount - startFrame;
  r.gameSeconds = rt.time().time - start;
  const MatchStats& s = MatchStats::Current();
  json elim = json::array();
  for (auto& e : s.eliminations)
    elim.push_back({{"t", std::round((e.t - start) * 100) / 100}, {"victim", e.victim}, {"by", NullOr(e.by)}, {"with", NullOr(e.with)}});
  r.j = {{"seed", seed},
         {"onboarding", tutorial},
         {"bots", bots},
         {"gameSeconds", std::round(r.gameSeconds * 100) / 100},
         {"frames", r.frames},
         {"onBoardingLevelAfter", onboarding->GetValue()},
         {"eliminations", elim},
         {"bombsThrown", s.bombsThrown},
         {"bombsPicked", s.bombsPicked}};
  if (r.stuck) r.j["stuck"] = true;
  r.rssMB = Round1(ResidentMB());
  r.heapMB = std::round(HeapInUseMB() * 100) / 100;
  return r;
}

MatchResult PlayTutorial(engine::Runtime& shared, uint64_t seed, AutoPlayer* autoplayer, const MatchWorldSetup& fresh) {
  if (!fresh) return PlayTutorialIn(shared, seed, autoplayer);
  engine::Runtime::Options ro;
  ro.seed = seed;
  engine::Runtime rt(ro);
  scenes::RegisterAll(rt);
  AutoPlayer* own = fresh(rt);
  MatchResult r = PlayTutorialIn(rt, seed, own);
  r.rssMB = 0;
  return r;
}

}  // namespace

void AddMatchRunnerOptions(Options& o) {
  o.Add({"autoplay", "", "a computer player drives your combatant through the controls", nullptr});
  o.Add({"autoplay-skill", "X", "how well the computer player plays, 0 to 1 (default 0.5)", NumberBetween(0, 1)});
  o.Add({"matches", "N", "play N whole matches back to back and report them", IntegerBetween(1, 1000000)});
  o.Add({"json", "FILE", "with --matches: write every match and a summary as JSON", nullptr});
  o.Add({"balance", "K", "play K matches at every level and print the completion rate per level",
         IntegerBetween(1, 100000)});
}

bool WantsMatchRunner(const ParsedOptions& opt) { return opt.Has("matches") || opt.Has("balance"); }

void PrepareMatchRunner(const ParsedOptions& opt) {
  if (!WantsMatchRunner(opt) || opt.Has("data-dir")) return;
  char tmpl[] = "/tmp/blastara-sim-XXXXXX";
  if (char* d = mkdtemp(tmpl)) {
    engine::Paths::SetDataDir(d);
    std::printf("simulating in %s (the player's own files are not touched; --data-dir chooses the folder)\n", d);
  }
}

int RunMatches(engine::Runtime& rt, const ParsedOptions& opt, AutoPlayer* autoplayer, const MatchWorldSetup& fresh) {
  if (!rt.scenes().Has("Blastara")) {
    std::fprintf(stderr, "the match scene is not registered\n");
    return 1;
  }
  if (!autoplayer) std::printf("note: without --autoplay nobody steers the human combatant\n");
  // A first-time profile plays the two tutorial levels first, as a new player does; nobody can
  // follow a tutorial without the autoplayer, and --balance measures levels, not the tutorial.
  const bool playTutorial = !OnboardingDone(rt) && autoplayer && !opt.Has("balance") && rt.scenes().Has(kOnboardingScene);
  if (!OnboardingDone(rt) && !playTutorial) {
    std::printf("note: the onboarding is marked as done (as --skip-onboarding does): the runner plays whole matches\n");
    MarkOnboardingDone(rt);
  }
  // Thousands of matches: the console keeps warnings and errors only, unless asked for more.
  if (!opt.Has("log-level")) engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  const uint64_t seed0 = uint64_t(opt.GetInt("seed", 1));
  auto level = rt.assets().Get<DBInt>("PersistedVariables/currentLevel");
  auto wallStart = std::chrono::steady_clock::now();
  int status = 0;

  if (opt.Has("balance")) {
    const int perLevel = int(opt.GetInt("balance", 10));
    int levels = int(rt.assets().Get<LevelData>("Levels")->levelInfo.size());
    std::printf("level  matches  top-3  rate\n");
    uint64_t seed = seed0;
    for (int l = 1; l <= levels; ++l) {
      int top3 = 0;
      for (int i = 0; i < perLevel; ++i) {
        level->SetValue(l);
        MatchResult r = PlayOne(rt, seed++, autoplayer, fresh);
        if (r.stuck) std::printf("  stuck: seed %llu, level %d\n", (unsigned long long)(seed - 1), l);
        top3 += !r.stuck && r.rank >= 1 && r.rank <= 3;
      }
      std::printf("%5d  %7d  %5d  %3.0f%%\n", l, perLevel, top3, 100.0 * top3 / perLevel);
      std::fflush(stdout);
    }
    return 0;
  }

  const int n = int(opt.GetInt("matches", 1));
  // Matches go to the file as they end: a long run holds none of them in memory (its memory is
  // what is being watched) and a crash leaves the ones before it readable.
  std::ofstream out;
  if (opt.Has("json")) {
    out.open(opt.Get("json"));
    if (!out) {
      std::fprintf(stderr, "cannot write the report '%s': %s\n", opt.Get("json").c_str(), std::strerror(errno));
      return 1;
    }
    out << "{\"matches\": [";
  }
  int top3 = 0, stuck = 0;
  int tutorials = 0;
  bool wroteEntry = false;
  // The tutorial levels come first, each an entry of its own; seeds count on from the first.
  uint64_t tutorialSeed = seed0;
  while (playTutorial && !OnboardingDone(rt)) {
    auto onboarding = rt.assets().Get<DBInt>("PersistedVariables/onBoardingLevel");
    const int before = onboarding->GetValue();
    MatchResult r = PlayTutorial(rt, tutorialSeed++, autoplayer, fresh);
    // A fresh runtime's progress reached the store; the shared one reads it back.
    onboarding->Load();
    ++tutorials;
    if (r.stuck) {
      ++stuck;
      std::printf("tutorial level %d (seed %llu): STUCK after %.0f s of game time\n", before,
                  (unsigned long long)(tutorialSeed - 1), r.gameSeconds);
    } else {
      std::printf("tutorial level %d (seed %llu): %d bots, %.1f s, %zu eliminations, onboarding level after %d\n",
                  before, (unsigned long long)(tutorialSeed - 1), r.j["bots"].get<int>(), r.gameSeconds,
                  r.j["eliminations"].size(), onboarding->GetValue());
    }
    std::fflush(stdout);
    if (out.is_open()) out << (wroteEntry ? ",\n " : "\n ") << r.j.dump() << std::flush;
    wroteEntry = true;
    if (r.stuck || onboarding->GetValue() <= before) {
      // The regular matches still mean something: the human joins them only past the tutorial.
      std::printf("note: the tutorial did not finish: the onboarding is marked as done for the matches\n");
      MarkOnboardingDone(rt);
    }
  }
  uint64_t frames = 0;
  double game = 0, rankSum = 0;
  double longestStand = 0, longestStandOutside = 0;  // any bot, any match
  // Resident memory after the 10th match (or the first, in short runs) against the last: growth
  // over a long run is a leak.
  double rssEarly = 0, rssLast = 0;
  const int earlyMatch = n >= 10 ? 10 : 1;
  std::vector<double> rss, heap;
  rss.reserve(size_t(n));
  heap.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    uint64_t seed = seed0 + uint64_t(i);
    MatchResult r = PlayOne(rt, seed, autoplayer, fresh);
    if (r.rssMB == 0) {
      r.rssMB = Round1(ResidentMB());
      r.heapMB = std::round(HeapInUseMB() * 100) / 100;
    }
    frames += r.frames;
    game += r.gameSeconds;
    rankSum += r.rank;
    longestStand = std::max(longestStand, r.j["longestBotStandSeconds"].get<double>());
    longestStandOutside = std::max(longestStandOutside, r.j["longestBotStandOutsideViewSeconds"].get<double>());
    top3 += !r.stuck && r.rank >= 1 && r.rank <= 3;
    if (r.stuck) {
      ++stuck;
      std::printf("match %d (seed %llu): STUCK after %.0f s of game time at level %d\n", i + 1,
                  (unsigned long long)seed, r.gameSeconds, r.j["level"].get<int>());
    } else {
      std::printf("match %d (seed %llu): level %d, %d bots, rank %d, %.1f s, %zu eliminations, level after %d\n", i + 1,
                  (unsigned long long)seed, r.j["level"].get<int>(), r.j["bots"].get<int>(), r.rank, r.gameSeconds,
                  r.j["eliminations"].size(), r.j["levelAfter"].get<int>());
    }
    rssLast = r.rssMB;
    rss.push_back(r.rssMB);
    heap.push_back(r.heapMB);
    if (i + 1 == earlyMatch) rssEarly = rssLast;
    std::fflush(stdout);
    if (out.is_open()) out << (wroteEntry ? ",\n " : "\n ") << r.j.dump() << std::flush;
    wroteEntry = true;
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  json summary = {{"matches", n},
                  {"tutorialLevels", tutorials},
                  {"top3", top3},
                  {"stuck", stuck},
                  {"meanRank", n ? rankSum / n : 0},
                  {"frames", frames},
                  {"gameSeconds", std::round(game * 100) / 100},
                  {"wallSeconds", std::round(wall * 1000) / 1000},
                  {"gameSecondsPerWallSecond", wall > 0 ? std::round(game / wall * 10) / 10 : 0},
                  {"rssEarlyMB", rssEarly},
                  {"rssEarlyMatch", earlyMatch},
                  {"rssLastMB", rssLast},
                  {"rssGrowthPercent", rssEarly > 0 ? Round1((rssLast / rssEarly - 1) * 100) : 0},
                  {"peakRssMB", Round1(PeakResidentMB())},
                  {"longestBotStandSeconds", longestStand},
                  {"longestBotStandOutsideViewSeconds", longestStandOutside},
                  {"rssMBPerMatch", rss},
                  {"heapMBPerMatch", heap}};
  std::printf("summary: %d matches, %d in the top 3, %d stuck, mean rank %.2f, %.0f game seconds in %.2f s (%.0fx)\n", n,
              top3, stuck, n ? rankSum / n : 0, game, wall, wall > 0 ? game / wall : 0);
  std::printf("bots: the longest stand without a decision was %.1f s, %.1f s of it outside statue cones\n",
              longestStand, longestStandOutside);
  std::printf("memory: %.1f MB resident after match %d, %.1f MB after match %d, peak %.1f MB\n", rssEarly, earlyMatch,
              rssLast, n, PeakResidentMB());
  if (out.is_open()) {
    out << "\n],\n\"summary\": " << summary.dump(1) << "}\n";
    out.close();
    if (!out) {
      std::fprintf(stderr, "writing %s failed\n", opt.Get("json").c_str());
      status = 1;
    }
  }
  if (stuck) status = status ? status : 3;
  return status;
}

}  // namespace app
