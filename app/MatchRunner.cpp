#include "app/MatchRunner.h"

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <vector>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/GameStart.h"
#include "architecture/db/DBInt.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/ProcessMemory.h"
#include "engine/core/Runtime.h"
#include "input/AutoPlayer.h"
#include "match/GameManager.h"
#include "match/LevelData.h"
#include "match/MatchStats.h"
#include "onboarding/OnBoardingManager.h"
#include "engine/storage/Prefs.h"
#include "scenes/SceneRegistry.h"
#include "services/AnalyticsService.h"
#include "services/JsonlAnalyticsService.h"

namespace app {
namespace {

using nlohmann::json;
using BaseArchitecture::Variables::DBInt;

using engine::memory::HeapInUseMB;
using engine::memory::PeakResidentMB;
using engine::memory::ResidentMB;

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


// --- matches in worker processes ------------------------------------------------------------
// The runtime's globals (the match's singletons, the preference store, the statistics) are one
// per process, so each worker is a process forked from the runner once it is set up. A match
// depends on its seed and on the profile it starts from (its level, the bombs already shown), and
// it changes the profile the next match starts from; so every task carries the whole profile,
// the worker plays it in a runtime of its own on a store holding exactly that profile, and sends
// back the match's record with the profile it left.

// Values as JSON: {"key": {"int": 3}}; keys sorted, so equal profiles read the same.
json Snapshot(const engine::PrefStore& store) {
  json p = json::object();
  for (auto& [k, v] : store.values()) {
    if (auto* i = std::get_if<int>(&v)) p[k] = {{"int", *i}};
    else if (auto* f = std::get_if<float>(&v)) p[k] = {{"float", *f}};
    else p[k] = {{"text", std::get<std::string>(v)}};
  }
  return p;
}

void Write(engine::PrefStore& store, const json& profile) {
  for (auto& [k, v] : profile.items()) {
    if (v.contains("int")) store.SetInt(k, v["int"].get<int>());
    else if (v.contains("float")) store.SetFloat(k, v["float"].get<float>());
    else store.SetString(k, v["text"].get<std::string>());
  }
  store.Flush();
}

std::unique_ptr<engine::PrefStore> StoreHolding(const json& profile) {
  auto store = engine::PrefStore::InMemory();
  Write(*store, profile);
  return store;
}

struct Task {
  int index = 0;  // in the run
  uint64_t seed = 0;
  std::string profile;  // Snapshot, dumped
};

struct Outcome {
  MatchResult r;
  std::string profileAfter;
};

json ToWire(const Task& t, const MatchResult& r, const std::string& after) {
  return {{"index", t.index}, {"j", r.j}, {"rank", r.rank}, {"stuck", r.stuck}, {"frames", r.frames},
          {"gameSeconds", r.gameSeconds}, {"heapMB", r.heapMB}, {"rssMB", r.rssMB}, {"after", after}};
}

Outcome FromWire(const json& w) {
  Outcome o;
  o.r.j = w.at("j");
  o.r.rank = w.at("rank").get<int>();
  o.r.stuck = w.at("stuck").get<bool>();
  o.r.frames = w.at("frames").get<uint64_t>();
  o.r.gameSeconds = w.at("gameSeconds").get<double>();
  o.r.heapMB = w.at("heapMB").get<double>();
  o.r.rssMB = w.at("rssMB").get<double>();
  o.profileAfter = w.at("after").get<std::string>();
  return o;
}

bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Lines from a pipe; false at its end.
struct LineReader {
  int fd = -1;
  std::string buf;
  bool Next(std::string& line) {
    for (;;) {
      if (auto nl = buf.find('\n'); nl != std::string::npos) {
        line = buf.substr(0, nl);
        buf.erase(0, nl + 1);
        return true;
      }
      char chunk[65536];
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      buf.append(chunk, size_t(n));
    }
  }
};

// The worker's side: one task line in (index, seed, profile), one record line back, until the
// runner closes the pipe.
[[noreturn]] void WorkerMain(engine::Runtime& rt, int in, int out, const std::filesystem::path& dir,
                             AutoPlayer* autoplayer, const MatchWorldSetup& fresh) {
  // The inherited store's connection belongs to the runner's process: closing it here would act
  // on the runner's open transaction, so it is let go without being closed.
  (void)engine::Prefs::Exchange(engine::PrefStore::InMemory()).release();
  // Analytics of its own, so no two processes append to one file.
  engine::Paths::SetDataDir(dir);
  services::JsonlAnalyticsService::Options ao;
  ao.dataDir = dir;
  ao.assetRoot = rt.assets().root();
  services::SetAnalytics(std::make_shared<services::JsonlAnalyticsService>(ao));
  LineReader reader{in, {}};
  std::string line;
  int status = 0;
  while (reader.Next(line)) {
    Task t;
    std::string after;
    MatchResult r;
    try {
      json task = json::parse(line);
      t.index = task.at("index").get<int>();
      t.seed = task.at("seed").get<uint64_t>();
      engine::Prefs::Exchange(StoreHolding(json::parse(task.at("profile").get<std::string>())));
      r = PlayOne(rt, t.seed, autoplayer, fresh);
      if (r.rssMB == 0) {
        r.rssMB = Round1(ResidentMB());
        r.heapMB = std::round(HeapInUseMB() * 100) / 100;
      }
      engine::Prefs::Store().Flush();
      after = Snapshot(engine::Prefs::Store()).dump();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "worker: %s\n", e.what());
      status = 1;
      break;
    }
    if (!WriteAll(out, ToWire(t, r, after).dump() + "\n")) {
      status = 1;
      break;
    }
  }
  if (auto* a = services::Analytics()) a->Flush();
  std::fflush(nullptr);
  // No destructors: the runner's copy of everything is the runner's to tear down.
  _exit(status);
}

// Decides what the workers play next and takes their results.
struct Schedule {
  virtual ~Schedule() = default;
  virtual bool Next(Task& t) = 0;  // false: nothing to hand out now
  virtual void Done(const Task& t, Outcome o) = 0;
  virtual void Lost(const Task& t) = 0;  // its worker stopped: it may be handed out again
  virtual bool Finished() const = 0;
};

class JobPool {
 public:
  // False, with a message, when no worker could start.
  bool Start(int jobs, engine::Runtime& rt, AutoPlayer* autoplayer, const MatchWorldSetup& fresh) {
    std::error_code ec;
    auto data = engine::Paths::DataDir();
    if (auto* a = services::Analytics()) a->Flush();
    std::fflush(nullptr);  // nothing buffered may be written twice, once by each process
    for (int i = 0; i < jobs; ++i) {
      auto dir = data / "workers" / std::to_string(i + 1);
      std::filesystem::create_directories(dir, ec);
      int down[2], up[2];
      if (pipe(down) != 0) break;
      if (pipe(up) != 0) {
        close(down[0]);
        close(down[1]);
        break;
      }
      pid_t pid = fork();
      if (pid == 0) {
        close(down[1]);
        close(up[0]);
        for (auto& w : workers_) {
          close(w.toWorker);
          close(w.fromWorker.fd);
        }
        WorkerMain(rt, down[0], up[1], dir, autoplayer, fresh);
      }
      close(down[0]);
      close(up[1]);
      if (pid < 0) {
        close(down[1]);
        close(up[0]);
        break;
      }
      Worker w;
      w.pid = pid;
      w.toWorker = down[1];
      w.fromWorker.fd = up[0];
      workers_.push_back(std::move(w));
    }
    if (workers_.empty()) {
      std::fprintf(stderr, "no worker process could start: %s\n", std::strerror(errno));
      return false;
    }
    return true;
  }

  // Hands out tasks and takes results until the schedule is finished; false when a worker
  // failed and nobody is left to play what is still wanted.
  bool Run(Schedule& s) {
    // A worker gone mid-write must not end the runner.
    struct sigaction ignore {}, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    bool ok = RunLoop(s);
    sigaction(SIGPIPE, &old, nullptr);
    return ok;
  }

  // Closes the pipes and waits for every worker.
  void Stop() {
    for (auto& w : workers_) {
      if (w.pid < 0) continue;
      close(w.toWorker);
      close(w.fromWorker.fd);
      int st = 0;
      while (waitpid(w.pid, &st, 0) < 0 && errno == EINTR) {
      }
      w.pid = -1;
    }
    workers_.clear();
  }
  ~JobPool() { Stop(); }

 private:
  struct Worker {
    pid_t pid = -1;
    int toWorker = -1;
    LineReader fromWorker;
    bool busy = false;
    Task task;
  };

  bool RunLoop(Schedule& s) {
    while (!s.Finished()) {
      for (auto& w : workers_) {
        if (w.busy || w.pid < 0) continue;
        Task t;
        if (!s.Next(t)) break;
        json line = {{"index", t.index}, {"seed", t.seed}, {"profile", t.profile}};
        w.task = t;
        w.busy = true;
        if (!WriteAll(w.toWorker, line.dump() + "\n")) Fail(w, s);
      }
      std::vector<pollfd> fds;
      std::vector<Worker*> who;
      for (auto& w : workers_)
        if (w.busy) {
          fds.push_back({w.fromWorker.fd, POLLIN, 0});
          who.push_back(&w);
        }
      if (fds.empty()) return false;
      if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return false;
      for (size_t i = 0; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        Worker& w = *who[i];
        std::string line;
        if (!w.fromWorker.Next(line)) {
          Fail(w, s);
          continue;
        }
        Outcome o;
        try {
          o = FromWire(json::parse(line));
        } catch (const std::exception& e) {
          std::fprintf(stderr, "a worker's report could not be read: %s\n", e.what());
          Fail(w, s);
          continue;
        }
        w.busy = false;
        s.Done(w.task, std::move(o));
      }
    }
    return true;
  }

  void Fail(Worker& w, Schedule& s) {
    std::fprintf(stderr, "worker process %d stopped; its match goes to another\n", int(w.pid));
    close(w.toWorker);
    close(w.fromWorker.fd);
    kill(w.pid, SIGKILL);
    int st = 0;
    waitpid(w.pid, &st, 0);
    w.pid = -1;
    if (w.busy) s.Lost(w.task);
    w.busy = false;
  }
  std::vector<Worker> workers_;
};

// Matches in order, each starting from the profile the one before it left (with --balance, at
// a level of its own). Only the first match not yet known has a certain profile; idle workers
// play the likeliest profiles of the matches after it, guessing that a match changes nothing
// but the level, and how often each level was completed so far. A right guess is a result ready
// when its turn comes; a wrong one is dropped. Results are passed on in match order.
class ChainSchedule : public Schedule {
 public:
  // fixedLevel(i): the level match i is played at, or 0 when it starts where the last one left.
  ChainSchedule(uint64_t seed0, int count, json profile, std::string levelKey, int levels, int workers,
                std::function<int(int)> fixedLevel, std::function<void(int, MatchResult&)> emit)
      : seed0_(seed0), count_(count), levelKey_(std::move(levelKey)), levels_(levels), window_(std::max(4, 4 * workers)),
        fixedLevel_(std::move(fixedLevel)), emit_(std::move(emit)) {
    profile_ = Before(0, std::move(profile)).dump();
  }

  bool Next(Task& t) override {
    struct Node {
      double p;
      int i;
      std::string profile;
      bool operator<(const Node& o) const { return p < o.p; }
    };
    // Best first over the possible futures from the first unknown match.
    std::priority_queue<Node> open;
    open.push({1.0, committed_, profile_});
    for (int pops = 0; !open.empty() && pops < 4096; ++pops) {
      Node n = open.top();
      open.pop();
      if (n.i >= count_ || n.i >= committed_ + window_) continue;
      auto key = std::make_pair(n.i, n.profile);
      if (auto it = done_.find(key); it != done_.end()) {
        open.push({n.p, n.i + 1, Before(n.i + 1, json::parse(it->second.profileAfter)).dump()});
        continue;
      }
      if (inFlight_.count(key)) {
        json p = json::parse(n.profile);
        int level = LevelOf(p);
        double win = WinRate(level);
        json won = p;
        won[levelKey_] = {{"int", Advance(level)}};
        open.push({n.p * win, n.i + 1, Before(n.i + 1, std::move(won)).dump()});
        open.push({n.p * (1 - win), n.i + 1, Before(n.i + 1, std::move(p)).dump()});
        continue;
      }
      inFlight_.insert(key);
      t = {n.i, seed0_ + uint64_t(n.i), n.profile};
      return true;
    }
    return false;
  }

  void Done(const Task& t, Outcome o) override {
    inFlight_.erase({t.index, t.profile});
    json before = json::parse(t.profile), after = json::parse(o.profileAfter);
    int level = LevelOf(before), left = LevelOf(after);
    auto& st = seen_[level];
    ++st.first;
    if (left != level) {
      ++st.second;
      advance_[level] = left;
    }
    done_.emplace(std::make_pair(t.index, t.profile), std::move(o));
    while (committed_ < count_) {
      auto it = done_.find({committed_, profile_});
      if (it == done_.end()) break;
      Outcome res = std::move(it->second);
      done_.erase(it);
      std::erase_if(done_, [&](auto& kv) { return kv.first.first <= committed_; });
      finalProfile_ = res.profileAfter;
      emit_(committed_, res.r);
      ++committed_;
      if (committed_ < count_) profile_ = Before(committed_, json::parse(res.profileAfter)).dump();
    }
  }

  void Lost(const Task& t) override { inFlight_.erase({t.index, t.profile}); }
  bool Finished() const override { return committed_ >= count_; }
  int committed() const { return committed_; }
  // The profile the last match passed on left; empty before any.
  const std::string& finalProfile() const { return finalProfile_; }

 private:
  json Before(int i, json p) const {
    if (i < count_)
      if (int l = fixedLevel_ ? fixedLevel_(i) : 0; l > 0) p[levelKey_] = {{"int", l}};
    return p;
  }
  int LevelOf(const json& p) const {
    auto it = p.find(levelKey_);
    return it != p.end() && it->contains("int") ? (*it)["int"].get<int>() : 1;
  }
  double WinRate(int level) const {
    auto it = seen_.find(level);
    double trials = it == seen_.end() ? 0 : it->second.first, wins = it == seen_.end() ? 0 : it->second.second;
    return (wins + 1) / (trials + 2);
  }
  int Advance(int level) const {
    auto it = advance_.find(level);
    if (it != advance_.end()) return it->second;
    return level < levels_ ? level + 1 : level;  // past the last level: not seen yet, so no guess
  }

  uint64_t seed0_;
  int count_, committed_ = 0;
  std::string levelKey_;
  int levels_;
  int window_;
  std::function<int(int)> fixedLevel_;
  std::function<void(int, MatchResult&)> emit_;
  std::string profile_, finalProfile_;
  std::map<std::pair<int, std::string>, Outcome> done_;
  std::set<std::pair<int, std::string>> inFlight_;
  std::map<int, std::pair<int, int>> seen_;  // level -> (matches, completed)
  std::map<int, int> advance_;               // level -> the level a completed match leaves
};

int LevelFromProfile(const json& p, const std::string& key, int fallback) {
  auto it = p.find(key);
  return it != p.end() && it->contains("int") ? (*it)["int"].get<int>() : fallback;
}

// Plays `count` matches in `jobs` workers, passing each result on in order; the runner's store
// then holds the profile the last one left, as if it had played them itself. False when the
// workers could not finish (the results passed on so far stand).
bool PlayInWorkers(engine::Runtime& rt, int jobs, uint64_t seed0, int count, std::function<int(int)> fixedLevel,
                   AutoPlayer* autoplayer, const MatchWorldSetup& fresh, std::function<void(int, MatchResult&)> emit) {
  auto level = rt.assets().Get<DBInt>("PersistedVariables/currentLevel");
  engine::Prefs::Store().Flush();
  const int levels = int(rt.assets().Get<LevelData>("Levels")->levelInfo.size());
  ChainSchedule chain(seed0, count, Snapshot(engine::Prefs::Store()), level->GetKey(), levels, jobs,
                      std::move(fixedLevel), std::move(emit));
  JobPool pool;
  if (!pool.Start(jobs, rt, autoplayer, fresh)) return false;
  bool ok = pool.Run(chain);
  pool.Stop();
  if (!chain.finalProfile().empty()) {
    const json last = json::parse(chain.finalProfile());
    Write(engine::Prefs::Store(), last);
    level->SetValue(LevelFromProfile(last, level->GetKey(), level->GetValue()));
  }
  return ok && chain.Finished();
}

int AvailableCores() {
#if defined(__EMSCRIPTEN__)
  return 1;  // no other processes to share the matches with
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1, int(sysconf(_SC_NPROCESSORS_ONLN)));
#endif
}
}  // namespace

void AddMatchRunnerOptions(Options& o) {
  o.Add({"autoplay", "", "a computer player drives your combatant through the controls", nullptr});
  o.Add({"autoplay-skill", "X", "how well the computer player plays, 0 to 1 (default 0.5)", NumberBetween(0, 1)});
  o.Add({"matches", "N", "play N whole matches back to back and report them", IntegerBetween(1, 1000000)});
  o.Add({"json", "FILE", "with --matches: write every match and a summary as JSON", nullptr});
  o.Add({"balance", "K", "play K matches at every level and print the completion rate per level",
         IntegerBetween(1, 100000)});
  o.Add({"jobs", "N", "with --matches or --balance: play in N worker processes (default: one per core)",
         IntegerBetween(1, 1024)});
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

  // Workers need a runtime per match; a runner in a window shares its own and plays in it.
  int jobs = fresh ? int(opt.GetInt("jobs", AvailableCores())) : 1;

  if (opt.Has("balance")) {
    const int perLevel = int(opt.GetInt("balance", 10));
    int levels = int(rt.assets().Get<LevelData>("Levels")->levelInfo.size());
    const int total = levels * perLevel;
    std::vector<std::optional<MatchResult>> results(static_cast<size_t>(total));
    jobs = std::min(jobs, total);
    if (jobs > 1) {
      auto levelOf = [perLevel](int i) { return i / perLevel + 1; };
      auto keep = [&](int i, MatchResult& r) { results[size_t(i)] = std::move(r); };
      if (!PlayInWorkers(rt, jobs, seed0, total, levelOf, autoplayer, fresh, keep)) {
        std::fprintf(stderr, "the worker processes could not finish: the completion rates would be incomplete\n");
        return 1;
      }
    }
    std::printf("level  matches  top-3  rate\n");
    for (int l = 1; l <= levels; ++l) {
      int top3 = 0;
      for (int i = 0; i < perLevel; ++i) {
        size_t k = size_t((l - 1) * perLevel + i);
        const uint64_t seed = seed0 + k;
        if (!results[k]) {
          level->SetValue(l);
          results[k] = PlayOne(rt, seed, autoplayer, fresh);
        }
        const MatchResult& r = *results[k];
        if (r.stuck) std::printf("  stuck: seed %llu, level %d\n", (unsigned long long)seed, l);
        top3 += !r.stuck && r.rank >= 1 && r.rank <= 3;
      }
      std::printf("%5d  %7d  %5d  %3.0f%%\n", l, perLevel, top3, 100.0 * top3 / perLevel);
      std::fflush(stdout);
    }
    return 0;
  }

  int n = int(opt.GetInt("matches", 1));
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
  auto record = [&](int i, MatchResult& r) {
    uint64_t seed = seed0 + uint64_t(i);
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
  };
  jobs = std::min(jobs, n);
  bool complete = true;
  if (jobs > 1) {
    complete = PlayInWorkers(rt, jobs, seed0, n, {}, autoplayer, fresh, record);
  } else {
    for (int i = 0; i < n; ++i) {
      MatchResult r = PlayOne(rt, seed0 + uint64_t(i), autoplayer, fresh);
      record(i, r);
    }
  }
  if (!complete) {
    std::fprintf(stderr, "a worker failed: %zu of %d matches were played\n", rss.size(), n);
    status = 1;
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  n = int(rss.size());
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
