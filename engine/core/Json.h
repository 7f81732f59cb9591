#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace engine {

class Assets;

// A missing or malformed resource. The message names the file, the entry and the field.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Strict conversions from authored JSON; false when the value has the wrong shape.
bool FromJson(const nlohmann::json& j, int& out);
bool FromJson(const nlohmann::json& j, float& out);
bool FromJson(const nlohmann::json& j, double& out);
bool FromJson(const nlohmann::json& j, bool& out);
bool FromJson(const nlohmann::json& j, std::string& out);
bool FromJson(const nlohmann::json& j, Vec2& out);   // [x, y] or {"x":..,"y":..}
bool FromJson(const nlohmann::json& j, Vec3& out);   // [x, y, z] or {"x":..,"y":..,"z":..}
bool FromJson(const nlohmann::json& j, Color& out);  // "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1
template <class T>
bool FromJson(const nlohmann::json& j, std::vector<T>& out) {
  if (!j.is_array()) return false;
  std::vector<T> v(j.size());
  for (size_t i = 0; i < j.size(); ++i)
    if (!FromJson(j[i], v[i])) return false;
  out = std::move(v);
  return true;
}
const char* JsonTypeName(const nlohmann::json& j);
// A parse error as a person reads it: "not valid JSON at line 4, column 2: ..." without the
// library's exception tag.
std::string DescribeJsonError(const nlohmann::json::exception& e);

// Why a value did not convert to T: a number out of T's range, or a value of another type.
template <class T>
std::string MismatchText(const nlohmann::json& v) {
  if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
    if (v.is_number())
      return "is " + v.dump() + (std::is_integral_v<T> ? ", not a whole number from -2147483648 to 2147483647"
                                                         : ", outside the range of a number");
  }
  return std::string("has the wrong type (") + JsonTypeName(v) + ")";
}

// Read access to one authored entry of a data asset file.
class AssetReader {
 public:
  AssetReader(Assets& assets, const nlohmann::json& j, std::string file, std::string entry)
      : assets_(assets), j_(j), file_(std::move(file)), entry_(std::move(entry)) {}

  const nlohmann::json& json() const { return j_; }
  const std::string& file() const { return file_; }
  const std::string& entry() const { return entry_; }
  Assets& assets() const { return assets_; }
  bool Has(const char* field) const { return j_.is_object() && j_.contains(field); }

  // Leaves `out` as it is when the field is absent; a field of the wrong type fails.
  template <class T>
  void Read(const char* field, T& out) const {
    if (!Has(field)) return;
    if (!FromJson(j_.at(field), out)) Fail(field, MismatchText<T>(j_.at(field)));
  }
  template <class T>
  void Require(const char* field, T& out) const {
    if (!Has(field)) Fail(field, "is missing");
    Read(field, out);
  }
  // A field holding the resource path of another data asset; empty when absent or null.
  template <class T>
  std::shared_ptr<T> Ref(const char* field) const;

  // A nested object or array element read with the same error context.
  AssetReader Child(const nlohmann::json& j, const std::string& what) const {
    return AssetReader(assets_, j, file_, entry_ + "." + what);
  }

  [[noreturn]] void Fail(const std::string& field, const std::string& what) const;

 private:
  Assets& assets_;
  const nlohmann::json& j_;
  std::string file_, entry_;
};

}  // namespace engine
