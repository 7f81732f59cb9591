#pragma once
#include <any>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

// Conversions of loosely typed values shared by the persisted variables and DBManager.
namespace BaseArchitecture::Variables::db_detail {

// A 32-bit or 64-bit integer held by the value.
inline std::optional<int64_t> AnyInteger(const std::any& v) {
  if (auto* i = std::any_cast<int32_t>(&v)) return *i;
  if (auto* l = std::any_cast<int64_t>(&v)) return *l;
  if (auto* ll = std::any_cast<long long>(&v)) return static_cast<int64_t>(*ll);
  return std::nullopt;
}

inline const std::string* AnyText(const std::any& v) { return std::any_cast<std::string>(&v); }

// Out of range is an error, not a wrap: a wrapped level or currency would be a wrong value.
inline int ToInt32(int64_t v) {
  if (v < INT32_MIN || v > INT32_MAX)
    throw std::overflow_error("Value " + std::to_string(v) + " was either too large or too small for an Int32.");
  return static_cast<int>(v);
}

// Rounds to the nearest float; beyond the float range gives an infinity.
inline float ToFloat(double d) {
  if (std::isnan(d)) return std::numeric_limits<float>::quiet_NaN();
  if (d > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (d < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

}  // namespace BaseArchitecture::Variables::db_detail
