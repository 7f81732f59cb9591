// Matches played in worker processes: the game's runner plays --balance (every level, K matches
// each) with --jobs N, and this reports matches per wall second and the speed-up over one
// process. Run it on an otherwise idle machine with at least N free cores; taskset limits the
// cores the game may use, and --jobs then defaults to them. BLASTARA_BINARY overrides where the
// game is looked for (by default next to the bench folder: build/blastara).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

fs::path Game() {
  if (const char* b = std::getenv("BLASTARA_BINARY")) return b;
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "blastara";
}

constexpr int kPerLevel = 2;
constexpr int kLevels = 12;

void BM_RunnerJobs(benchmark::State& st) {
  static std::map<int, double> oneProcess;  // matches per second with --jobs 1, by nothing else
  const int jobs = int(st.range(0));
  if (!fs::exists(Game())) {
    st.SkipWithError(("no game binary at " + Game().string()).c_str());
    return;
  }
  fs::path dir = fs::temp_directory_path() / ("blastara_jobs_bench_" + std::to_string(::getpid()));
  double seconds = 0;
  for (auto _ : st) {
    fs::remove_all(dir);
    std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + Game().string() +
                      "' --headless --autoplay --balance " + std::to_string(kPerLevel) + " --seed 1 --jobs " +
                      std::to_string(jobs) + " --data-dir '" + dir.string() + "' >/dev/null 2>&1";
    auto t0 = std::chrono::steady_clock::now();
    int status = std::system(cmd.c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      st.SkipWithError("the runner failed");
      break;
    }
    st.SetIterationTime(s);
    seconds += s;
  }
  fs::remove_all(dir);
  if (seconds <= 0) return;
  const double rate = double(kPerLevel * kLevels) * double(st.iterations()) / seconds;
  if (jobs == 1) oneProcess[0] = rate;
  st.counters["matchesPerSecond"] = rate;
  if (oneProcess.count(0)) {
    st.counters["speedup"] = rate / oneProcess[0];
    st.counters["speedupPerJob"] = rate / oneProcess[0] / jobs;  // 0.8 or more is near-linear
  }
}
// One process first: the others are compared with it.
BENCHMARK(BM_RunnerJobs)->ArgName("jobs")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(2)->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
