#pragma once
// The default analytics service: every event as one JSON object per line in
// <data dir>/analytics/events.jsonl. Lines are buffered and written at most about once a second
// (Tick), on scene changes and at exit (Flush); the file rotates at 10 MB. When the folder cannot
// be written, that is reported once and the lines stay in memory for the run (bounded).
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>

#include "services/AnalyticsService.h"

namespace services {

class JsonlAnalyticsService : public AnalyticsService {
 public:
  struct Options {
    std::filesystem::path dataDir;    // events under dataDir/analytics; remote_config.json here
    std::filesystem::path assetRoot;  // authored defaults: assetRoot/data/RemoteConfig.json
    uintmax_t rotateBytes = 10u * 1024 * 1024;
    int keepRotated = 5;
    size_t memoryLimit = 20000;       // lines kept when nothing can be written
    double flushInterval = 1.0;       // seconds
  };
  explicit JsonlAnalyticsService(Options o);
  ~JsonlAnalyticsService() override;

  void Tick(uint64_t frame, double wallSeconds) override;
  void Flush() override;

  std::filesystem::path file() const { return dir_ / "events.jsonl"; }
  bool writable() const { return !failed_; }
  size_t bufferedLines() const { return buffer_.size(); }
  const std::deque<std::string>& keptInMemory() const { return memory_; }

 protected:
  void Emit(Record record) override;
  std::map<std::string, std::string> LoadRemoteConfig() override;

 private:
  bool Open();
  void Rotate();
  void KeepInMemory(std::string line);

  Options o_;
  std::filesystem::path dir_;
  std::FILE* f_ = nullptr;
  uintmax_t size_ = 0;
  std::deque<std::string> buffer_;
  std::deque<std::string> memory_;
  bool failed_ = false;
  bool droppedReported_ = false;
  double lastFlush_ = -1;
};

}  // namespace services
