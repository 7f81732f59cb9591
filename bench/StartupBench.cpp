// Start-up: from spawning the game to the end of its first frame of the match scene, headless and
// in a window, with the game's peak memory and its heap. The game prints its "ran 1 frames" line
// right after that frame; the clock stops when the line arrives, before the process tears down.
// The memory figures are the game's own (--memory-report): its peak resident size since exec and
// the heap it held after the frame. Read from outside they are wrong both ways: a headless game
// can be gone before /proc/PID/status is read, and the exit rusage of a forked child counts the
// bench's own pages it shared before exec.
//
// The windowed case needs an X display: run the benchmark under
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/blastara_bench --benchmark_filter=Startup
// Without DISPLAY it is skipped. BLASTARA_BINARY overrides where the game is looked for (by
// default next to the bench folder: build/blastara).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path GameBinary() {
  if (const char* b = std::getenv("BLASTARA_BINARY")) return b;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return self.parent_path().parent_path() / "blastara";
}

// This process's own peak (VmHWM).
double HighWaterMB(pid_t pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
  std::fclose(f);
  return kb / 1024.0;
}

struct Launch {
  double firstFrameSeconds = -1;  // -1: the line never came
  double exitSeconds = 0;
  double peakRssMB = -1;  // the game's report; -1: it printed none
  double heapMB = -1;
  double fps = -1;  // the game's own figure for the frames it ran
  int status = -1;
};

// `extra` is appended to the arguments; a later option wins over an earlier one.
Launch Run(bool windowed, const fs::path& dataDir, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("SDL_AUDIODRIVER=", 0) == 0) continue;
    env.push_back(v);
  }
  env.push_back(windowed ? "SDL_VIDEODRIVER=x11" : "SDL_VIDEODRIVER=offscreen");
  env.push_back("SDL_AUDIODRIVER=dummy");
  // Straight into the match: the splash's own minimum of 2 s is a choice of the menu flow, not start-up cost.
  std::vector<std::string> args = {GameBinary().string(), "--scene", "Blastara", "--frames", "1",
                                   "--skip-onboarding", "--data-dir", dataDir.string(), "--memory-report"};
  if (!windowed) args.push_back("--headless");
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out[2];
  Launch r;
  if (pipe(out) != 0) return r;
  auto t0 = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) dup2(devnull, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  if (pid < 0) {
    close(out[0]);
    return r;
  }
  std::FILE* f = fdopen(out[0], "r");
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    if (r.firstFrameSeconds < 0 && std::string(line).rfind("ran 1 frames", 0) == 0)
      r.firstFrameSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    double peak = 0, heap = 0, fps = 0;
    if (std::sscanf(line, "ran %*d frames (%*f s of game time, %lf frames per second)", &fps) == 1) r.fps = fps;
    if (std::sscanf(line, "memory: peak resident %lf MB, heap %lf MB", &peak, &heap) == 2) {
      r.peakRssMB = peak;
      r.heapMB = heap;
    }
  }
  std::fclose(f);
  int st = 0;
  waitpid(pid, &st, 0);
  r.exitSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

void BM_Startup(benchmark::State& st) {
  const bool windowed = st.range(0) != 0;
  if (!fs::exists(GameBinary())) {
    st.SkipWithError(("no game binary at " + GameBinary().string()).c_str());
    return;
  }
  if (windowed && !std::getenv("DISPLAY")) {
    st.SkipWithError("no DISPLAY: run under xvfb-run for the windowed start-up");
    return;
  }
  fs::path dir = fs::temp_directory_path() / ("blastara_startup_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Run(windowed, dir);  // the first run writes the data folder; the measured ones are returning starts
  double peak = 0, heap = 0, exitSum = 0;
  for (auto _ : st) {
    Launch l = Run(windowed, dir);
    if (l.firstFrameSeconds < 0 || l.status != 0) {
      st.SkipWithError("the game did not report its first frame");
      break;
    }
    if (l.peakRssMB < 0) {
      st.SkipWithError("the game printed no memory report");
      break;
    }
    st.SetIterationTime(l.firstFrameSeconds);
    peak = std::max(peak, l.peakRssMB);
    heap = std::max(heap, l.heapMB);
    exitSum += l.exitSeconds;
  }
  st.counters["peakRSS_MB"] = peak;
  st.counters["heap_MB"] = heap;
  st.counters["benchRSS_MB"] = HighWaterMB(::getpid());
  st.counters["toExit_ms"] = st.iterations() ? exitSum / double(st.iterations()) * 1000 : 0;
  fs::remove_all(dir);
}
BENCHMARK(BM_Startup)->ArgName("windowed")->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The windowed game through ten seconds of a level-12 match under the computer player, with the
// 3D view at the given percentage of the window: the peak memory and heap a player's session
// reaches, and the frame rate (LP_NUM_THREADS and the xvfb screen size set the rest). The first
// run fills the GL driver's shader cache, as a player's first session does; the measured ones
// find it filled.
void BM_WindowedMatch(benchmark::State& st) {
  if (!fs::exists(GameBinary())) {
    st.SkipWithError(("no game binary at " + GameBinary().string()).c_str());
    return;
  }
  if (!std::getenv("DISPLAY")) {
    st.SkipWithError("no DISPLAY: run under xvfb-run");
    return;
  }
  fs::path dir = fs::temp_directory_path() / ("blastara_match_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::vector<std::string> extra = {"--frames", "600", "--level", "12", "--autoplay", "--no-vsync",
                                          "--render-scale", std::to_string(double(st.range(0)) / 100.0)};
  Run(true, dir, extra);
  double peak = 0, heap = 0, fps = 0;
  for (auto _ : st) {
    Launch l = Run(true, dir, extra);
    if (l.status != 0 || l.peakRssMB < 0 || l.fps < 0) {
      st.SkipWithError("the game did not run the match or printed no memory report");
      break;
    }
    st.SetIterationTime(600.0 / l.fps);
    peak = std::max(peak, l.peakRssMB);
    heap = std::max(heap, l.heapMB);
    fps += l.fps;
  }
  st.counters["peakRSS_MB"] = peak;
  st.counters["heap_MB"] = heap;
  st.counters["fps"] = st.iterations() ? fps / double(st.iterations()) : 0;
  fs::remove_all(dir);
}
BENCHMARK(BM_WindowedMatch)->ArgName("scale_pct")->Arg(100)->Arg(50)->Iterations(2)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
