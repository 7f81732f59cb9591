/*
 * Reads and writes the consent flags and the player's answer as a small JSON object. Load checks
 * the types of all three keys before copying any of them, so a bad file gives plain defaults and
 * not a mixture. Both methods spell out the same keys, which must stay in step.
 */
#include "services/ConsentRecord.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace services {
namespace fs = std::filesystem;

ConsentRecord ConsentRecord::Load(const fs::path& file) {
  ConsentRecord r;
  std::error_code ec;
  if (!fs::exists(file, ec)) return r;
  std::ifstream in(file, std::ios::binary);
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  // The object test comes first because value() throws on other types. A missing key passes as
  // false; one of the wrong type fails the file.
  bool ok = j.is_object() && j.value("hasUserConsent", nlohmann::json(false)).is_boolean() &&
            j.value("doNotSell", nlohmann::json(false)).is_boolean() &&
            (!j.contains("answer") || j["answer"].is_null() || j["answer"].is_boolean());
  if (!ok) {
    fs::path copy = file;
    copy += ".bad";
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
    engine::Log::Errorf("Ads: consent record {} unreadable; kept a copy as {} and asking again", file.string(),
                        copy.string());
    return r;
  }
  r.hasUserConsent = j.value("hasUserConsent", false);
  r.doNotSell = j.value("doNotSell", false);
  if (j.contains("answer") && j["answer"].is_boolean()) r.answer = j["answer"].get<bool>();
  return r;
}

bool ConsentRecord::Save(const fs::path& file) const {
  nlohmann::ordered_json j;
  j["hasUserConsent"] = hasUserConsent;
  j["doNotSell"] = doNotSell;
  // Null records that the player has not answered, which must stay distinct from a refusal.
  j["answer"] = answer ? nlohmann::ordered_json(*answer) : nlohmann::ordered_json(nullptr);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // The text goes to a neighbouring file and is renamed over the target, so an interrupted write
  // leaves the previous record in place.
  fs::path tmp = file;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << j.dump(2) << '\n';
    if (!out) {
      engine::Log::Errorf("Ads: cannot write consent record {}", file.string());
      return false;
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) {
    engine::Log::Errorf("Ads: cannot write consent record {}: {}", file.string(), ec.message());
    return false;
  }
  return true;
}

}  // namespace services
