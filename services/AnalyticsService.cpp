/*
 * Builds one JSON record per reported event and passes it to the virtual Emit, where the concrete
 * service stores it. Begin stamps the time, session and kind first, and each Add or Log method
 * then appends its own fields. Remote configuration takes a separate path: Initialize loads it, a
 * Tick on a later frame marks it ready and calls the subscribers, and the getters answer from it
 * only after that. The installed service sits in one shared slot reached through Analytics and
 * replaced through SetAnalytics.
 */
#include "services/AnalyticsService.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

const char* ToString(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  return "Undefined";
}
const char* ToString(ResourceFlowType f) { return f == ResourceFlowType::Source ? "Source" : "Sink"; }
const char* ToString(AdAction a) {
  switch (a) {
    case AdAction::Clicked: return "Clicked";
    case AdAction::Show: return "Show";
    case AdAction::FailedShow: return "FailedShow";
    case AdAction::RewardReceived: return "RewardReceived";
    case AdAction::Request: return "Request";
    case AdAction::Loaded: return "Loaded";
  }
  return "Undefined";
}
const char* ToString(AdType t) {
  switch (t) {
    case AdType::RewardedVideo: return "RewardedVideo";
    case AdType::Interstitial: return "Interstitial";
    case AdType::Banner: return "Banner";
  }
  return "Undefined";
}
const char* ToString(AdError e) { return e == AdError::NoFill ? "NoFill" : "None"; }

namespace services {
namespace {
// A function-local static is built on first use, so code running during static initialisation can
// already call it.
std::shared_ptr<AnalyticsService>& slot() {
  static std::shared_ptr<AnalyticsService> s;
  return s;
}

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// A whole amount is written as an integer (350, not 350.0), others as decimals.
nlohmann::ordered_json Number(double v) {
  // The limit of 9e15 lies just under 2^53, up to which a double holds every integer exactly. So
  // 350.0 becomes 350, while 2.5, infinities and NaN stay doubles.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9e15) return int64_t(v);
  return v;
}
}  // namespace

AnalyticsService* Analytics() { return slot().get(); }
std::shared_ptr<AnalyticsService> AnalyticsShared() { return slot(); }
void SetAnalytics(std::shared_ptr<AnalyticsService> s) {
  // The outgoing service is flushed before its replacement, since other holders of the pointer may
  // keep it alive and its destructor need not run here. Installing the same service again does not
  // flush it.
  if (slot() && slot() != s) slot()->Flush();
  slot() = std::move(s);
}

AnalyticsService::AnalyticsService() {
  std::random_device rd;
  // Two random draws fill the high and low halves and the clock is mixed in, giving an id of 16
  // hex digits.
  uint64_t v = (uint64_t(rd()) << 32) ^ rd() ^ uint64_t(NowMs());
  session_ = fmt::format("{:016x}", v);
}

void AnalyticsService::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  // This is a virtual call, so it belongs here and not in the constructor, from which it could not
  // reach the derived class.
  remote_ = LoadRemoteConfig();
  deliveryPending_ = true;
  // Without a runtime the start frame counts as 0, so delivery then needs a Tick with frame 1 or
  // higher.
  initFrame_ = engine::Runtime::TryCurrent() ? engine::Time::frameCount() : 0;
}

void AnalyticsService::Tick(uint64_t frame, double) {
  // Configuration arrives at least one frame after start-up, as from a server.
  if (deliveryPending_ && frame > initFrame_) {
    // Both flags change before the handlers run: a handler can read the values at once, and a
    // nested Tick does not deliver a second time.
    deliveryPending_ = false;
    remoteReady_ = true;
    auto list = OnRemoteConfigsUpdated.Snapshot();
    for (auto& h : *list) h();
  }
}

std::string AnalyticsService::GetRemoteConfigsValueAsString(const std::string& key,
                                                            const std::string& defaultValue) const {
  // Before delivery even a key that has been loaded gives the default, so callers see no values
  // ahead of the event.
  if (!remoteReady_) return defaultValue;
  auto it = remote_.find(key);
  return it == remote_.end() ? defaultValue : it->second;
}

std::optional<std::string> AnalyticsService::FindRemoteConfigsValue(const std::string& key) const {
  if (!remoteReady_) return std::nullopt;
  auto it = remote_.find(key);
  if (it == remote_.end()) return std::nullopt;
  return it->second;
}

Record AnalyticsService::Begin(const char* kind) const {
  Record r;
  r["ts"] = NowMs();
  r["session"] = session_;
  r["kind"] = kind;
  return r;
}

void AnalyticsService::AddDesignEvent(const std::string& eventId) {
  auto r = Begin("design");
  r["id"] = eventId;
  Emit(std::move(r));
}

void AnalyticsService::AddProgressionEvent(ProgressionStatus status, const std::string& progression01) {
  auto r = Begin("progression");
  r["status"] = ToString(status);
  r["id"] = progression01;
  Emit(std::move(r));
}

void AnalyticsService::AddResourceEvent(ResourceFlowType flow, const std::string& currency, float amount,
                                        const std::string& itemType, const std::string& itemId) {
  auto r = Begin("resource");
  r["flow"] = ToString(flow);
  r["currency"] = currency;
  r["amount"] = Number(amount);
  r["itemType"] = itemType;
  r["itemId"] = itemId;
  Emit(std::move(r));
}

void AnalyticsService::AddAdEvent(AdAction action, AdType type, const std::string& network,
                                  const std::string& placement, AdError noAdReason) {
  auto r = Begin("ad");
  r["action"] = ToString(action);
  r["adType"] = ToString(type);
  r["network"] = network;
  r["placement"] = placement;
  // The field is left out when there is no reason, so a reader must treat a missing key as None.
  if (noAdReason != AdError::None) r["noAdReason"] = ToString(noAdReason);
  Emit(std::move(r));
}

void AnalyticsService::LogEvent(const std::string& name, const EventParams& params) {
  auto r = Begin("event");
  r["service"] = "mobile";
  r["name"] = name;
  Record p = Record::object();
  // Visiting keeps each parameter's own JSON type, text or number. A name given twice keeps its
  // first position and takes the last value.
  for (auto& kv : params) std::visit([&](auto& x) { p[kv.first] = x; }, kv.second);  // clang 14 cannot capture a binding
  r["params"] = std::move(p);
  Emit(std::move(r));
}

void AnalyticsService::ReportAdRevenue(const AdRevenue& a) {
  auto r = Begin("revenue");
  r["service"] = "attribution";
  r["network"] = a.network;
  r["revenue"] = a.revenue;
  r["currency"] = a.currency;
  r["adUnit"] = a.adUnit;
  r["adFormat"] = a.adFormat;
  r["placement"] = a.placement;
  r["source"] = a.source;
  Emit(std::move(r));
}

void MemoryAnalyticsService::Emit(Record record) {
  records.push_back(std::move(record));
  // Pushed in step with records, so index i in both lists is the same event. Without a runtime the
  // time is 0.
  gameTimes.push_back(engine::Runtime::TryCurrent() ? engine::Time::time() : 0.0);
}

std::vector<Record> MemoryAnalyticsService::OfKind(const std::string& kind) const {
  std::vector<Record> out;
  for (auto& r : records)
    if (r["kind"] == kind) out.push_back(r);
  return out;
}

std::vector<std::string> MemoryAnalyticsService::DesignIds() const {
  std::vector<std::string> out;
  for (auto& r : records)
    if (r["kind"] == "design") out.push_back(r["id"]);
  return out;
}

bool ReadRemoteConfigFile(const std::string& path, std::map<std::string, std::string>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  // Exceptions are switched off, so bad syntax comes back as a discarded value, which the next
  // test catches.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = path + " is not a JSON object";
    return false;
  }
  // Values are gathered in a local map, so a failure part way through leaves out untouched.
  std::map<std::string, std::string> m;
  for (auto& [k, v] : j.items()) {
    // Everything is stored as text: 42 becomes "42" and true becomes "1". A decimal such as 1.5, a
    // null or a nested value rejects the whole file.
    if (v.is_string()) m[k] = v.get<std::string>();
    else if (v.is_number_integer()) m[k] = std::to_string(v.get<int64_t>());
    else if (v.is_boolean()) m[k] = std::string(1, v.get<bool>() ? '1' : '0');
    else {
      error = path + ": value of \"" + k + "\" must be text or an integer";
      return false;
    }
  }
  out = std::move(m);
  return true;
}

}  // namespace services
