/*
 * Queues each record as a line of text and writes the queue to an append-only file when Flush
 * runs. Tick calls Flush at the set interval, and the destructor calls it a last time. Flush opens
 * the file on demand and rotates it when the next line would pass the size limit. Once opening or
 * writing fails, failed_ stays set and later flushes move the lines to a bounded memory queue.
 */
#include "services/JsonlAnalyticsService.h"

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace services {
namespace fs = std::filesystem;

// dir_ reads o_ and not the moved-from parameter, so o_ must stay declared before dir_.
JsonlAnalyticsService::JsonlAnalyticsService(Options o) : o_(std::move(o)), dir_(o_.dataDir / "analytics") {}

JsonlAnalyticsService::~JsonlAnalyticsService() {
  Flush();
  if (f_) std::fclose(f_);
}

void JsonlAnalyticsService::Emit(Record record) {
  buffer_.push_back(record.dump());
}

void JsonlAnalyticsService::Tick(uint64_t frame, double wallSeconds) {
  AnalyticsService::Tick(frame, wallSeconds);
  // A negative value means no Tick has run yet; the first one starts the interval without
  // flushing.
  if (lastFlush_ < 0) lastFlush_ = wallSeconds;
  if (wallSeconds - lastFlush_ >= o_.flushInterval) {
    lastFlush_ = wallSeconds;
    Flush();
  }
}

bool JsonlAnalyticsService::Open() {
  if (f_) return true;
  if (failed_) return false;
  std::error_code ec;
  fs::create_directories(dir_, ec);
  f_ = std::fopen(file().c_str(), "ab");
  if (!f_) {
    failed_ = true;
    engine::Log::Errorf("Analytics: cannot write {} ({}); events are kept in memory for this run",
                        file().string(), ec ? ec.message() : std::strerror(errno));
    return false;
  }
  // The file may hold lines from an earlier run, so its present size counts towards the limit.
  size_ = fs::file_size(file(), ec);
  if (ec) size_ = 0;
  return true;
}

void JsonlAnalyticsService::Rotate() {
  std::fclose(f_);
  f_ = nullptr;
  std::error_code ec;
  auto rotated = [&](int i) { return dir_ / ("events." + std::to_string(i) + ".jsonl"); };
  fs::remove(rotated(o_.keepRotated), ec);
  // Files shift from the highest number down so that none is overwritten. With five kept, 5 is
  // deleted, 4 becomes 5, and so on to 1 becoming 2, which frees 1 for the current file.
  for (int i = o_.keepRotated - 1; i >= 1; --i)
    if (fs::exists(rotated(i), ec)) fs::rename(rotated(i), rotated(i + 1), ec);
  fs::rename(file(), rotated(1), ec);
  if (ec) engine::Log::Errorf("Analytics: could not rotate {}: {}", file().string(), ec.message());
  size_ = 0;
}

void JsonlAnalyticsService::KeepInMemory(std::string line) {
  memory_.push_back(std::move(line));
  if (memory_.size() > o_.memoryLimit) {
    memory_.pop_front();
    if (!droppedReported_) {
      droppedReported_ = true;
      engine::Log::Errorf("Analytics: more than {} events kept in memory; the oldest are being dropped",
                          o_.memoryLimit);
    }
  }
}

void JsonlAnalyticsService::Flush() {
  if (buffer_.empty()) return;
  if (!Open()) {
    while (!buffer_.empty()) {
      KeepInMemory(std::move(buffer_.front()));
      buffer_.pop_front();
    }
    return;
  }
  while (!buffer_.empty()) {
    std::string& line = buffer_.front();
    // The extra 1 is the newline: at 10485700 bytes a line of 100 makes 10485801, over 10485760,
    // so the file rotates first. An empty file takes a line of whatever length.
    if (size_ > 0 && size_ + line.size() + 1 > o_.rotateBytes) {
      Rotate();
      if (!Open()) return Flush();
    }
    line.push_back('\n');
    if (std::fwrite(line.data(), 1, line.size(), f_) != line.size()) {
      engine::Log::Errorf("Analytics: writing {} failed ({}); events are kept in memory for this run",
                          file().string(), std::strerror(errno));
      std::fclose(f_);
      f_ = nullptr;
      failed_ = true;
      // With failed_ set the nested call takes the memory branch and ends there. The line that
      // failed is still at the front of the queue, so it is kept too.
      return Flush();
    }
    size_ += line.size();
    buffer_.pop_front();
  }
  std::fflush(f_);
}

std::map<std::string, std::string> JsonlAnalyticsService::LoadRemoteConfig() {
  std::map<std::string, std::string> m;
  std::string err;
  fs::path user = o_.dataDir / "remote_config.json";
  std::error_code ec;
  // A readable user file replaces the authored one entirely; the two are not merged.
  if (fs::exists(user, ec)) {
    if (ReadRemoteConfigFile(user.string(), m, err)) return m;
    engine::Log::Errorf("Analytics: remote configuration unreadable, using the authored defaults: {}", err);
  }
  fs::path authored = o_.assetRoot / "data" / "RemoteConfig.json";
  if (ReadRemoteConfigFile(authored.string(), m, err)) return m;
  engine::Log::Errorf("Analytics: authored remote configuration unreadable, using built-in defaults: {}", err);
  return {};
}

}  // namespace services
