/*
 * Times the preference store on disk: single and batched writes with their flush, cached reads, a
 * persisted DBInt and opening the file. Each benchmark fills its own DiskStore with 61 keys in a
 * new folder before its timed loop starts. The DBInt case lends that store to the process-wide
 * Prefs and takes it back before the folder is removed.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "architecture/db/DBInt.h"
#include "engine/storage/Prefs.h"

namespace {
namespace fs = std::filesystem;

// A store in a fresh temp folder, removed afterwards.
struct DiskStore {
  fs::path dir;
  std::unique_ptr<engine::PrefStore> store;
  DiskStore() {
    std::string tmpl = (fs::temp_directory_path() / "blastara-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the writable buffer of tmpl and not a
    // literal.
    dir = mkdtemp(tmpl.data());
    store = engine::PrefStore::Open(dir);
    for (int i = 0; i < 60; ++i) store->SetInt("key" + std::to_string(i), i);  // a realistic table
    store->SetString("PlayerProgress", std::string(600, 'p'));
    // Commits the seed rows here, so the first measured flush does not pay for them.
    store->Flush();
  }
  ~DiskStore() {
    // The store closes before its folder goes. The error_code overload keeps a failed removal from
    // throwing out of the destructor.
    store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// What an integer persisted variable costs on every change: one write and a commit.
void BM_PrefFlushOneWrite(benchmark::State& st) {
  DiskStore d;
  int v = 0;
  for (auto _ : st) {
    // Each write carries a new value (1, 2, 3), so none repeats the stored one.
    d.store->SetInt("currentLevel", ++v);
    d.store->Flush();
  }
  st.SetLabel("SetInt + Flush, WAL file");
}
BENCHMARK(BM_PrefFlushOneWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A screen that saves many values at once.
void BM_PrefFlushFiftyWrites(benchmark::State& st) {
  DiskStore d;
  int v = 0;
  for (auto _ : st) {
    ++v;
    // Values shift by one per pass: key3 gets 4, then 5.
    for (int i = 0; i < 50; ++i) d.store->SetFloat("key" + std::to_string(i), float(v + i));
    d.store->Flush();
  }
  st.SetLabel("50 SetFloat + Flush, WAL file");
}
BENCHMARK(BM_PrefFlushFiftyWrites)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PrefReadInt(benchmark::State& st) {
  DiskStore d;
  const std::string key = "key42";
  for (auto _ : st) benchmark::DoNotOptimize(d.store->GetInt(key));
  st.SetLabel("cached GetInt");
}
BENCHMARK(BM_PrefReadInt)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PrefReadProfileText(benchmark::State& st) {
  DiskStore d;
  const std::string key = "PlayerProgress";
  for (auto _ : st) benchmark::DoNotOptimize(d.store->GetString(key));
  st.SetLabel("cached GetString of 600 characters (a copy)");
}
BENCHMARK(BM_PrefReadProfileText)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole path of a persisted integer: variable, registry, Database, store, commit.
void BM_DBIntSetValue(benchmark::State& st) {
  auto d = std::make_unique<DiskStore>();
  auto previous = engine::Prefs::Exchange(std::move(d->store));
  {
    // The inner scope ends the variable's life while the bench store is still installed in Prefs.
    BaseArchitecture::Variables::DBInt level;
    level.Key = "currentLevel";
    level.OnLoad();
    int v = 0;
    for (auto _ : st) level.SetValue(++v);
  }
  // Puts the earlier store back and returns this one to d, whose destructor then closes it before
  // deleting the folder.
  d->store = engine::Prefs::Exchange(std::move(previous));
  st.SetLabel("DBInt.SetValue (write + flush)");
}
BENCHMARK(BM_DBIntSetValue)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PrefOpen(benchmark::State& st) {
  DiskStore d;
  d.store.reset();
  // The returned store is a temporary, so closing it is part of each timed pass.
  for (auto _ : st) benchmark::DoNotOptimize(engine::PrefStore::Open(d.dir));
  st.SetLabel("open 61 keys: check, cache, transaction");
}
BENCHMARK(BM_PrefOpen)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
