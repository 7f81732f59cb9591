#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Transform.h"

namespace engine {

class GameObject;
class Runtime;
class Transform;

// A shared data asset: authored values loaded from assets/data, referenced by any number of
// components. Deserialize reads the authored fields; OnLoad is the load-time step (resets etc.).
class DataAsset {
 public:
  virtual ~DataAsset() = default;
  std::string name;
  std::string path;
  virtual void Deserialize(const AssetReader& r) {}
  virtual void OnLoad() {}
};

// Data assets by resource path. "Dir/name" is entry "name" of assets/data/Dir.json ("A/B/name":
// entry "name" of A/B.json); a path without '/' is the whole file assets/data/<path>.json.
// Loaded on first reference and kept for the runtime's life.
class Assets {
 public:
  explicit Assets(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  template <class T>
  std::shared_ptr<T> Get(const std::string& path) {
    auto it = loaded_.find(path);
    if (it != loaded_.end()) return Cast<T>(it->second, path);
    auto a = std::make_shared<T>();
    Load(path, a);
    return a;
  }
  // Places an asset made in code (tests, generated data) under a path.
  void Add(const std::string& path, std::shared_ptr<DataAsset> a);
  bool IsLoaded(const std::string& path) const { return loaded_.count(path) > 0; }
  bool Exists(const std::string& path);
  // The parsed file assets/data/<name>.json (cached); throws AssetError when missing or invalid.
  const nlohmann::json& File(const std::string& name);
  void Clear();

 private:
  template <class T>
  static std::shared_ptr<T> Cast(const std::shared_ptr<DataAsset>& a, const std::string& path) {
    auto t = std::dynamic_pointer_cast<T>(a);
    if (!t) throw AssetError("data asset '" + path + "' is not of the requested kind");
    return t;
  }
  void Load(const std::string& path, const std::shared_ptr<DataAsset>& a);

  std::filesystem::path root_;
  std::unordered_map<std::string, std::shared_ptr<DataAsset>> loaded_;
  std::unordered_map<std::string, nlohmann::json> files_;
};

template <class T>
std::shared_ptr<T> AssetReader::Ref(const char* field) const {
  if (!Has(field) || j_.at(field).is_null()) return nullptr;
  if (!j_.at(field).is_string()) Fail(field, "must be the path of a data asset");
  return assets_.template Get<T>(j_.at(field).get<std::string>());
}

// Templates (prefabs) are code: factories registered under a resource path ("Popups/Shop").
// Registration is process-wide; instances are made in the current runtime.
class Templates {
 public:
  using Factory = std::function<GameObject*(Runtime&)>;
  static void Register(const std::string& path, Factory f);
  static bool Has(const std::string& path);
  static std::vector<std::string> List(const std::string& prefix = "");
  // The factory runs inside a construction scope: Awake/OnEnable follow once the whole object,
  // parented and placed, exists. Throws AssetError for an unknown path.
  static GameObject* Instantiate(const std::string& path, Transform* parent = nullptr);
  static GameObject* Instantiate(const std::string& path, const Placement& at, Transform* parent = nullptr);

 private:
  static GameObject* Instantiate(const std::string& path, const Placement& at, Transform* parent, bool place);
};

}  // namespace engine
