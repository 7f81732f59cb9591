#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "engine/storage/PrefStore.h"
#include "engine/storage/Prefs.h"
#include "preferences/PreferenceHandler.h"
#include "progression/DailyGiftLadder.h"
#include "progression/DailyGiftProgress.h"
#include "progression/PlayerInventoryManager.h"
#include "storage/TempDir.h"

using engine::PrefStore;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kFirstDay = 20000;

DailyGiftRewards Ladder() {
  DailyGiftRewards r;
  r.days = {{10, 0}, {20, 1}, {40, 2}};
  return r;
}

// What the claims up to and including `lastDay`, one a day from the first, pay in all.
DailyGiftDay PaidUpTo(int64_t lastDay) {
  DailyGiftRewards r = Ladder();
  DailyGiftDay sum;
  for (int64_t d = kFirstDay; d <= lastDay; ++d) {
    sum.coins += r.days[size_t((d - kFirstDay) % 3)].coins;
    sum.gems += r.days[size_t((d - kFirstDay) % 3)].gems;
  }
  return sum;
}

// The child: takes one day after the other on the stored profile until it is killed, saying how
// many it has taken.
[[noreturn]] void ClaimLoop(const fs::path& dir, int reportFd) {
  engine::Prefs::Exchange(PrefStore::Open(dir));
  if (!engine::Prefs::Store().persistent()) _exit(2);
  PlayerInventoryManager profile;
  profile.LoadProgress();
  DailyGiftRewards ladder = Ladder();
  auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(5);  // should the parent vanish
  while (std::chrono::steady_clock::now() < stop) {
    DailyGiftRecord r = DailyGiftProgress::Load();
    int64_t day = r.lastDay ? *r.lastDay + 1 : kFirstDay;
    if (DailyGiftProgress::Claim(profile, ladder, day, false).result != DailyGiftProgress::Result::Paid) _exit(3);
    int64_t n = day;
    if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
  }
  _exit(0);
}

// Killed at any moment, a claim is on disk with its payment or not at all: the balances always
// equal what the remembered days paid, and no reported claim is lost.
TEST(DailyGiftKillTest, AClaimKilledAnywhereIsStoredWithItsPaymentOrNotAtAll) {
  testutil::TempDir dir;
  std::mt19937 rng(7);
  int64_t durable = kFirstDay - 1;
  int runs = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  for (; runs < 60 && std::chrono::steady_clock::now() < deadline; ++runs) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      ClaimLoop(dir.path(), fds[1]);
    }
    close(fds[1]);
    int64_t reported = durable;
    auto readReport = [&] {
      int64_t d;
      if (read(fds[0], &d, sizeof d) != sizeof d) return false;
      reported = std::max(reported, d);
      return true;
    };
    // Wait for a first claim of this run, then kill at a random moment of the next ones.
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 3000) == 1) readReport();
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 4000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the claimer ended by itself: " << status;
    while (readReport()) {
    }
    close(fds[0]);

    auto store = PrefStore::Open(dir.path());
    auto record = DailyGiftRecord::FromText(store->GetString(DailyGiftProgress::kKey));
    ASSERT_TRUE(record) << "run " << runs;
    int64_t last = record->lastDay ? *record->lastDay : kFirstDay - 1;
    ASSERT_GE(last, reported) << "run " << runs << ": a stored claim was lost";
    PlayerInventory p2 = PlayerInventory::FromJson(store->GetString(PreferenceHandler::PlayerProgress.key));
    DailyGiftDay paid = PaidUpTo(last);
    ASSERT_EQ(p2.coins, paid.coins) << "run " << runs << ": coins and the remembered day disagree";
    ASSERT_EQ(p2.gems, paid.gems) << "run " << runs;
    durable = last;
  }
  EXPECT_GE(runs, 20);
  EXPECT_GT(durable, kFirstDay + 20) << "the claimer hardly ran";
}

}  // namespace
