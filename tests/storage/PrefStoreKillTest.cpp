#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "engine/storage/PrefStore.h"
#include "storage/TempDir.h"

using engine::PrefStore;
using testutil::RawDb;
using testutil::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr int kKeys = 12;

std::string TextFor(int gen) { return std::to_string(gen) + std::string(gen % 300, 'x'); }

// The child: every generation rewrites every key, flushes, then reports the generation it flushed.
// It says when it has opened the store (-1). It is killed somewhere in there, often with part of the next generation written but not flushed.
[[noreturn]] void WriterLoop(const fs::path& dir, int reportFd) {
  auto s = PrefStore::Open(dir);
  if (!s->persistent()) _exit(2);
  int gen = s->GetInt("gen");
  int64_t ready = -1;
  if (write(reportFd, &ready, sizeof ready) != sizeof ready) _exit(4);
  auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(5);  // should the parent vanish
  while (std::chrono::steady_clock::now() < stop) {
    ++gen;
    for (int k = 0; k < kKeys; ++k) {
      s->SetInt("i" + std::to_string(k), gen);
      s->SetFloat("f" + std::to_string(k), static_cast<float>(gen));
      s->SetString("t" + std::to_string(k), TextFor(gen));
    }
    s->SetInt("gen", gen);
    if (!s->Flush()) _exit(3);
    int64_t g = gen;
    if (write(reportFd, &g, sizeof g) != sizeof g) _exit(4);
  }
  _exit(0);
}

TEST(PrefStoreKillTest, AWriterKilledAtRandomMomentsLosesOnlyWhatItHadNotFlushed) {
  TempDir dir;
  std::mt19937 rng(20240607);
  int durable = 0;  // a generation known to be on disk: no later state may be older
  int runs = 0, writing = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(7);
  for (; runs < 150 && std::chrono::steady_clock::now() < deadline; ++runs) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      WriterLoop(dir.path(), fds[1]);
    }
    close(fds[1]);
    int reported = durable;
    auto readReport = [&] {
      int64_t g;
      if (read(fds[0], &g, sizeof g) != sizeof g) return false;
      reported = std::max<int>(reported, g);
      return true;
    };
    // A quarter of the kills land anywhere from the start, opening and journal recovery included.
    // The rest land at a random moment of the write-and-flush cycle, once the writer has flushed at
    // least once (waiting for that rather than for a fixed time keeps the test meaningful on a
    // loaded machine).
    bool fromStart = rng() % 4 == 0;
    if (!fromStart) {
      int reports = 0;
      auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (reports < 2 && std::chrono::steady_clock::now() < give_up) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) == 1 && readReport()) ++reports;
      }
      if (reports < 2) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        FAIL() << "the writer didn't flush within 3 s";
      }
      ++writing;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % (fromStart ? 15000 : 3000)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer ended by itself: " << status;
    while (readReport()) {
    }
    close(fds[0]);

    if (!fs::exists(dir.db())) {
      ASSERT_EQ(reported, 0) << "a flushed generation vanished with the file";
      continue;
    }
    RawDb raw(dir.db(), false);  // read-write: the leftover journal is recovered here
    ASSERT_EQ(raw.Scalar("PRAGMA integrity_check"), "ok") << "run " << runs;
    // Killed before its first commit, the writer may leave a file without the table.
    bool hasTable = raw.Scalar("SELECT count(*) FROM sqlite_master WHERE name = 'prefs'") == "1";
    std::string genText = hasTable ? raw.ValueOf("gen") : "<none>";
    ASSERT_TRUE(genText == "<none>" || std::all_of(genText.begin(), genText.end(), ::isdigit)) << genText;
    int gen = genText == "<none>" ? 0 : std::stoi(genText);
    ASSERT_GE(gen, reported) << "run " << runs << ": a flushed generation was lost";
    // All keys come from the same flush: no torn transactions.
    for (int k = 0; gen > 0 && k < kKeys; ++k) {
      ASSERT_EQ(raw.ValueOf("i" + std::to_string(k)), std::to_string(gen)) << "run " << runs;
      ASSERT_EQ(raw.Scalar("SELECT value FROM prefs WHERE key = 'f" + std::to_string(k) + "'"),
                std::to_string(gen) + ".0");
      ASSERT_EQ(raw.ValueOf("t" + std::to_string(k)), TextFor(gen)) << "run " << runs;
    }
    durable = gen;
  }
  EXPECT_GE(runs, 40);
  EXPECT_GE(writing, runs / 2);
  EXPECT_GT(durable, 0);
}

}  // namespace
