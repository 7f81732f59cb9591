#pragma once
// The analytics services behind AnalyticsHandler and the ad code: game analytics (design,
// progression, resource and ad events, remote configuration), mobile analytics (named events
// with parameters) and attribution (ad revenue). Every event becomes one JSON record; a concrete
// service decides where records go (a JSON Lines file, or memory for tests).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "architecture/events/EventHandler.h"
#include "services/AnalyticsTypes.h"

namespace services {

using Record = nlohmann::ordered_json;
using ParamValue = std::variant<std::string, double, int64_t>;
using EventParams = std::vector<std::pair<std::string, ParamValue>>;

struct AdRevenue {
  std::string network;   // the mediation platform reporting it
  double revenue = 0;
  std::string currency;
  std::string adUnit;
  std::string adFormat;
  std::string placement;
  std::string source;    // the network that served the ad
};

class AnalyticsService {
 public:
  AnalyticsService();
  virtual ~AnalyticsService() = default;

  // --- game analytics ---
  // Reads the remote configuration and hands it over a frame or more later (Tick).
  void Initialize();
  bool IsInitialized() const { return initialized_; }
  void AddDesignEvent(const std::string& eventId);
  void AddProgressionEvent(ProgressionStatus status, const std::string& progression01);
  void AddResourceEvent(ResourceFlowType flow, const std::string& currency, float amount,
                        const std::string& itemType, const std::string& itemId);
  void AddAdEvent(AdAction action, AdType type, const std::string& network, const std::string& placement,
                  AdError noAdReason = AdError::None);
  bool IsRemoteConfigsReady() const { return remoteReady_; }
  std::string GetRemoteConfigsValueAsString(const std::string& key, const std::string& defaultValue) const;
  // The delivered value, or nothing when that key was not delivered.
  std::optional<std::string> FindRemoteConfigsValue(const std::string& key) const;
  BaseArchitecture::Events::InvocationList<void()> OnRemoteConfigsUpdated;

  // --- mobile analytics ---
  void LogEvent(const std::string& name, const EventParams& params);
  // --- attribution ---
  void ReportAdRevenue(const AdRevenue& r);

  // Main-thread frame hook: delivers remote configuration when due, flushes when due.
  virtual void Tick(uint64_t frame, double wallSeconds);
  virtual void Flush() {}
  const std::string& session() const { return session_; }

 protected:
  virtual void Emit(Record record) = 0;
  // The configuration values the service delivers; read once at Initialize.
  virtual std::map<std::string, std::string> LoadRemoteConfig() = 0;

 private:
  Record Begin(const char* kind) const;

  std::string session_;
  bool initialized_ = false;
  bool remoteReady_ = false;
  bool deliveryPending_ = false;
  uint64_t initFrame_ = 0;
  std::map<std::string, std::string> remote_;
};

// Keeps every record in memory; remote configuration is whatever the test puts in `remote`.
class MemoryAnalyticsService : public AnalyticsService {
 public:
  std::vector<Record> records;
  std::vector<double> gameTimes;  // the game clock when each record was made
  std::map<std::string, std::string> remote;
  // Records of one kind ("design", "progression", "resource", "ad", "event", "revenue").
  std::vector<Record> OfKind(const std::string& kind) const;
  std::vector<std::string> DesignIds() const;
  void Clear() {
    records.clear();
    gameTimes.clear();
  }

 protected:
  void Emit(Record record) override;
  std::map<std::string, std::string> LoadRemoteConfig() override { return remote; }
};

// The service every part of the game reports to; null until one is installed.
AnalyticsService* Analytics();
void SetAnalytics(std::shared_ptr<AnalyticsService> s);
std::shared_ptr<AnalyticsService> AnalyticsShared();

// Reads a remote-configuration file ({"key": "text" or number}); false with a message naming the
// path when it cannot be read.
bool ReadRemoteConfigFile(const std::string& path, std::map<std::string, std::string>& out, std::string& error);

}  // namespace services
