/*
 * Turns text into numbers, flags and names, converts seconds and epoch times, and supplies a
 * lasting device identifier. The number parsers share ParseNumber, which accepts a text only if it
 * is consumed completely. GetDeviceId reaches storage and the machine identifier through one
 * shared Seams object, whose empty entries are filled with defaults at each access. It looks for a
 * stored identifier first, then derives one from the machine, then falls back to a random one.
 */
#include "utilities/CustomUtilities.h"

#include "preferences/PreferenceHandler.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Compat.h"

namespace CustomUtilities {

std::string Utilities::TimeFromSeconds(int seconds) {
  // Widened before negating, because the lowest int has no positive counterpart in int. -75 gives
  // "-01:15".
  long long s = seconds;
  const char* sign = s < 0 ? "-" : "";
  if (s < 0) s = -s;
  return fmt::format("{}{:02}:{:02}", sign, s / 60, s % 60);
}

DateTime Utilities::TryParseDateTime(int64_t epochTime) { return DateTime{} + std::chrono::seconds(epochTime); }

int64_t Utilities::ConvertDateToEpoch(DateTime dateTime) {
  return std::chrono::duration_cast<std::chrono::seconds>(dateTime.time_since_epoch()).count();
}

namespace {

// Returns a view into the caller's text, which must outlive it. The casts are needed because
// isspace is undefined for negative char values.
std::string_view Trim(std::string_view v) {
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  return v;
}

template <class T>
T ParseNumber(std::string_view original, std::string_view v) {
  v = Trim(v);
  // The standard from_chars format has no leading plus, so "+5" is reduced to "5" first.
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  T out{};
  auto [end, ec] = engine::compat::from_chars(v.data(), v.data() + v.size(), out);
  // Parsing may stop early without an error, as "12abc" does after 12, so the end position is
  // checked too.
  if (v.empty() || ec != std::errc() || end != v.data() + v.size())
    throw std::invalid_argument(fmt::format("'{}' is not a number", original));
  return out;
}

// Tested before trimming, so a lone space is not empty here and ends up as an error in
// ParseNumber.
bool IsEmptyNumber(std::string_view v) { return v.empty() || v == "-"; }

}  // namespace

double Utilities::ToDouble(std::string_view val) { return IsEmptyNumber(val) ? 0.0 : ParseNumber<double>(val, val); }
float Utilities::ToFloat(std::string_view val) { return IsEmptyNumber(val) ? 0.f : ParseNumber<float>(val, val); }

int Utilities::ToInt(std::string_view val) {
  if (IsEmptyNumber(val)) return 0;
  // Without a dot, find gives npos and substr keeps the entire text. For ".5" nothing is left
  // before the dot, so it throws.
  return ParseNumber<int>(val, val.substr(0, val.find('.')));
}

// Ignores case but does not trim, and unrecognised text is false rather than an error.
bool Utilities::ToBool(std::string_view booleanString) {
  std::string up;
  for (char c : booleanString) up += char(std::toupper(static_cast<unsigned char>(c)));
  return up == "TRUE" || up == "1";
}

namespace {

struct Seams {
  Utilities::PreferenceGet get;
  Utilities::PreferenceSet set;
  std::function<std::string()> platformId;
};

// Takes the first path whose first line is not blank. An empty result makes GetDeviceId use a
// random identifier.
std::string ReadMachineId() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream f(path);
    std::string id;
    if (f && std::getline(f, id) && !Trim(id).empty()) return std::string(Trim(id));
  }
  return {};
}

Seams& seams() {
  static Seams s;
  // The device id must survive restarts, so by default it lives in the preference store.
  if (!s.get) s.get = [](const std::string& k) -> std::optional<std::string> {
    if (!PreferenceHandler::HasKey(k)) return std::nullopt;
    return PreferenceHandler::GetString(k);
  };
  if (!s.set) s.set = [](const std::string& k, const std::string& v) { PreferenceHandler::SetString(k, v); };
  if (!s.platformId) s.platformId = ReadMachineId;
  return s;
}

// The caller passes the starting state, which lets HashId chain two passes. The product wraps
// modulo 2^64.
uint64_t Fnv1a(std::string_view text, uint64_t h) {
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

// The machine identifier is confidential to the machine: only a salted hash of it leaves here.
std::string HashId(const std::string& raw) {
  uint64_t a = Fnv1a("blastara-device:" + raw, 0xcbf29ce484222325ull);
  // The second half starts from the first and puts the salt on the other side, so the halves
  // differ.
  uint64_t b = Fnv1a(raw + ":blastara-device", a ^ 0x9E3779B97F4A7C15ull);
  return fmt::format("{:016x}{:016x}", a, b);
}

std::string RandomId() {
  std::random_device rd;
  // Two 32-bit draws fill the 64-bit seed. The result has the same 32 hex digits as HashId.
  std::mt19937_64 g((uint64_t(rd()) << 32) ^ rd());
  return fmt::format("{:016x}{:016x}", g(), g());
}

}  // namespace

void Utilities::SetPreferenceAccess(PreferenceGet get, PreferenceSet set) {
  auto& s = seams();
  s.get = std::move(get);
  s.set = std::move(set);
}

void Utilities::SetPlatformIdSource(std::function<std::string()> source) { seams().platformId = std::move(source); }

std::string Utilities::GetDeviceId() {
  auto& s = seams();
  // An empty stored value counts as absent, and the platform is asked only when nothing usable is
  // stored.
  if (auto stored = s.get("deviceid"); stored && !stored->empty()) return *stored;
  std::string raw = s.platformId();
  std::string id = raw.empty() ? RandomId() : HashId(raw);
  s.set("deviceid", id);
  return id;
}

// Drops spaces and turns colons into underscores: "a: b" becomes "a_b".
std::string Utilities::ParseImageName(std::string_view val) {
  std::string out;
  for (char c : val) {
    if (c == ' ') continue;
    out += c == ':' ? '_' : c;
  }
  return out;
}

std::string Utilities::ParseDialogues(std::string_view val) {
  std::string_view text = Trim(val);
  static constexpr std::string_view kMark = "\xC3\x96";  // Ö in UTF-8
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    // The mark is two bytes long, so both are skipped together. Near the end substr shortens its
    // result, which then cannot match.
    if (text.substr(at, kMark.size()) == kMark) {
      out += ',';
      at += kMark.size();
    } else {
      out += text[at++];
    }
  }
  return out;
}

}  // namespace CustomUtilities
