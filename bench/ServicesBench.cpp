// Costs of the analytics and ad services on the frame path.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Runtime.h"
#include "services/AdService.h"
#include "services/AnalyticsHandler.h"
#include "services/JsonlAnalyticsService.h"
#include "services/LocalAdNetwork.h"

namespace {

std::filesystem::path BenchDir() {
  auto d = std::filesystem::temp_directory_path() / "blastara-services-bench";
  std::filesystem::create_directories(d);
  return d;
}

// One design event as a screen sends it: formatting into the buffer, no disk.
void BM_LogDesignEvent(benchmark::State& state) {
  services::JsonlAnalyticsService::Options o;
  o.dataDir = BenchDir();
  auto svc = std::make_shared<services::JsonlAnalyticsService>(o);
  services::SetAnalytics(svc);
  int i = 0;
  for (auto _ : state) {
    AnalyticsHandler::LogDesignEvent("AdNetwork:rAd:Request");
    if (++i == 4096) {
      state.PauseTiming();
      svc->Flush();
      i = 0;
      state.ResumeTiming();
    }
  }
  services::SetAnalytics(nullptr);
}
BENCHMARK(BM_LogDesignEvent);

// The once-a-second flush of 1000 buffered lines.
void BM_Flush1000Lines(benchmark::State& state) {
  services::JsonlAnalyticsService::Options o;
  o.dataDir = BenchDir();
  auto svc = std::make_shared<services::JsonlAnalyticsService>(o);
  services::SetAnalytics(svc);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 1000; ++i) AnalyticsHandler::LogResourceEvent(ResourceFlowType::Source, "Coins", 350, "MatchReward", "Coins");
    state.ResumeTiming();
    svc->Flush();
  }
  services::SetAnalytics(nullptr);
  std::filesystem::remove_all(BenchDir());
}
BENCHMARK(BM_Flush1000Lines)->Unit(benchmark::kMicrosecond);

// The ad network's frame hook with a loaded ad and a banner, nothing showing.
void BM_AdNetworkIdleTick(benchmark::State& state) {
  engine::Runtime rt;
  services::AdsSettings s;
  s.initDelay = 0;
  s.loadLatencyMin = s.loadLatencyMax = 0;
  s.fillRate = 1;
  services::LocalAdNetwork net(s);
  net.Initialize();
  net.Tick(0.1);
  net.LoadRewardedAd("r");
  net.CreateBanner("b", services::BannerPosition::BottomCenter);
  net.ShowBanner("b");
  double t = 0.2;
  for (auto _ : state) {
    net.Tick(t);
    t += 1.0 / 60;
  }
}
BENCHMARK(BM_AdNetworkIdleTick);

}  // namespace
