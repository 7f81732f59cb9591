/*
 * Converts parsed JSON values into engine types and turns failures into messages an author can act
 * on. A FromJson overload checks the shape first and writes its output last, so the caller's
 * default survives a refused value. AssetReader::Read picks the overload by the field's type, and
 * a false answer ends in Fail, which throws with the file, entry and field.
 */
#include "engine/core/Json.h"

#include <cmath>
#include <cstdlib>

namespace engine {

// type_name() says "number" for integers too, so they are picked out first to let a message tell 3
// from 3.5.
const char* JsonTypeName(const nlohmann::json& j) {
  if (j.is_number_integer()) return "integer";
  if (j.is_number_float()) return "number";
  return j.type_name();
}

std::string DescribeJsonError(const nlohmann::json::exception& e) {
  std::string what = e.what();
  // "[json.exception.parse_error.101] parse error at line 4, column 2: syntax error ..."
  if (what.rfind("[json.exception.", 0) == 0) {
    auto close = what.find("] ");
    if (close != std::string::npos) what = what.substr(close + 2);
  }
  const std::string prefix = "parse error ";
  if (what.rfind(prefix, 0) == 0) what = what.substr(prefix.size());
  return what.rfind("at ", 0) == 0 ? "not valid JSON " + what : "not valid JSON: " + what;
}

bool FromJson(const nlohmann::json& j, int& out) {
  if (j.is_number_integer()) {
    auto v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = int(v);
    return true;
  }
  if (j.is_number_float()) {  // 3.0 is accepted, 3.5 is not
    double d = j.get<double>();
    if (!(d >= INT32_MIN && d <= INT32_MAX) || d != double(int64_t(d))) return false;  // range first: a cast out of range is undefined
    out = int(d);
    return true;
  }
  return false;
}
bool FromJson(const nlohmann::json& j, float& out) {
  if (!j.is_number()) return false;
  float f = j.get<float>();
  if (!std::isfinite(f)) return false;  // 1e39 would become infinity
  out = f;
  return true;
}
bool FromJson(const nlohmann::json& j, double& out) {
  if (!j.is_number()) return false;
  out = j.get<double>();
  return true;
}
bool FromJson(const nlohmann::json& j, bool& out) {
  if (!j.is_boolean()) return false;
  out = j.get<bool>();
  return true;
}
bool FromJson(const nlohmann::json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}

// N may be at most 4, the length of the name table. An array must have exactly N elements, while
// an object may carry extra keys. Values gather in a local, so a bad third component does not
// leave the first two in the output.
template <int N, class V>
static bool readVec(const nlohmann::json& j, V& out) {
  static const char* names[] = {"x", "y", "z", "w"};
  V v{};
  if (j.is_array()) {
    if (j.size() != N) return false;
    for (int i = 0; i < N; ++i) {
      if (!j[i].is_number() || !std::isfinite(j[i].get<float>())) return false;
      v[i] = j[i].get<float>();
    }
  } else if (j.is_object()) {
    for (int i = 0; i < N; ++i) {
      if (!j.contains(names[i]) || !j[names[i]].is_number() || !std::isfinite(j[names[i]].get<float>())) return false;
      v[i] = j[names[i]].get<float>();
    }
  } else {
    return false;
  }
  out = v;
  return true;
}
bool FromJson(const nlohmann::json& j, Vec2& out) { return readVec<2>(j, out); }
bool FromJson(const nlohmann::json& j, Vec3& out) { return readVec<3>(j, out); }

bool FromJson(const nlohmann::json& j, Color& out) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // The '#' is optional. "#FF8000" becomes red 1, green 128/255 (about 0.5), blue 0, and alpha 1
    // because there is no fourth pair.
    if (!s.empty() && s[0] == '#') s = s.substr(1);
    if (s.size() != 6 && s.size() != 8) return false;
    // strtol would stop quietly at a bad digit and return a wrong shade, so all digits are checked
    // beforehand.
    for (char c : s)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    auto byte = [&](int i) { return float(std::strtol(s.substr(i, 2).c_str(), nullptr, 16)) / 255.f; };
    out = Color(byte(0), byte(2), byte(4), s.size() == 8 ? byte(6) : 1.f);
    return true;
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number() || !std::isfinite(j[i].get<float>())) return false;
      c[i] = j[i].get<float>();
    }
    out = Color(c[0], c[1], c[2], c[3]);
    return true;
  }
  return false;
}

// Read and Require count on this never returning: the throw is what stops them from going on with
// a bad value.
void AssetReader::Fail(const std::string& field, const std::string& what) const {
  throw AssetError(file_ + ": entry '" + entry_ + "': field '" + field + "' " + what);
}

}  // namespace engine
