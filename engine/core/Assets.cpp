/*
 * Turns JSON files under the root's data folder into data assets, and builds game objects from
 * registered factories. A path splits at its last slash into file and entry: "a/b/c" means entry
 * "c" of a/b.json, while a path without a slash means the whole file. Parsed files and loaded
 * assets are cached separately until Clear. The template registry is shared by the whole process
 * and is untouched by Clear.
 */
#include "engine/core/Assets.h"

#include <fstream>
#include <sstream>

#include "engine/core/Runtime.h"

namespace engine {
namespace fs = std::filesystem;

Assets::Assets(fs::path root) : root_(std::move(root)) {}

void Assets::Add(const std::string& path, std::shared_ptr<DataAsset> a) {
  a->path = path;
  // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path becomes the name.
  if (a->name.empty()) a->name = path.substr(path.rfind('/') + 1);
  loaded_[path] = std::move(a);
}

void Assets::Clear() {
  loaded_.clear();
  files_.clear();
}

const nlohmann::json& Assets::File(const std::string& name) {
  auto it = files_.find(name);
  if (it != files_.end()) return it->second;
  fs::path p = root_ / "data" / (name + ".json");
  std::ifstream in(p);
  if (!in) throw AssetError(p.string() + ": no such data file (asked for '" + name + "')");
  std::stringstream ss;
  ss << in.rdbuf();
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(ss.str());
  } catch (const nlohmann::json::exception& e) {  // a syntax error, or a number too large (1e400)
    throw AssetError(p.string() + ": " + DescribeJsonError(e));
  }
  // Only a successful parse is cached; after a failure the next request reads the disk again.
  return files_.emplace(name, std::move(j)).first->second;
}

// May read and parse the file, leaving it cached for a later Load. A missing or malformed file
// counts as false instead of throwing.
bool Assets::Exists(const std::string& path) {
  if (loaded_.count(path)) return true;
  auto slash = path.rfind('/');
  try {
    if (slash == std::string::npos) return File(path).is_object();
    auto& f = File(path.substr(0, slash));
    return f.is_object() && f.contains(path.substr(slash + 1));
  } catch (const AssetError&) {
    return false;
  }
}

void Assets::Load(const std::string& path, const std::shared_ptr<DataAsset>& a) {
  auto slash = path.rfind('/');
  std::string file = slash == std::string::npos ? path : path.substr(0, slash);
  std::string entry = slash == std::string::npos ? path : path.substr(slash + 1);
  const nlohmann::json& f = File(file);
  std::string fileName = (root_ / "data" / (file + ".json")).string();
  const nlohmann::json* j = &f;
  if (slash != std::string::npos) {
    if (!f.is_object() || !f.contains(entry))
      throw AssetError(fileName + ": no entry '" + entry + "' (asked for data asset '" + path + "')");
    j = &f.at(entry);
  }
  if (!j->is_object()) throw AssetError(fileName + ": entry '" + entry + "' must be an object");
  a->name = entry;
  a->path = path;
  // Registered before reading so that assets referring to each other resolve.
  loaded_[path] = a;
  try {
    AssetReader r(*this, *j, fileName, entry);
    a->Deserialize(r);
  } catch (...) {
    // Withdraws the early registration, so a half-read asset is not found under this path later.
    loaded_.erase(path);
    throw;
  }
  a->OnLoad();
}

namespace {
// Built on first use, so registering during static initialization works in whatever order source
// files initialize.
std::map<std::string, Templates::Factory>& registry() {
  static std::map<std::string, Templates::Factory> r;
  return r;
}
}  // namespace

void Templates::Register(const std::string& path, Factory f) { registry()[path] = std::move(f); }
bool Templates::Has(const std::string& path) { return registry().count(path) > 0; }

std::vector<std::string> Templates::List(const std::string& prefix) {
  std::vector<std::string> out;
  // Map order makes the list sorted by path; an empty prefix matches every template.
  for (auto& [k, v] : registry())
    if (k.rfind(prefix, 0) == 0) out.push_back(k);
  return out;
}

GameObject* Templates::Instantiate(const std::string& path, Transform* parent) {
  return Instantiate(path, Placement{}, parent, false);
}

GameObject* Templates::Instantiate(const std::string& path, const Placement& at, Transform* parent) {
  return Instantiate(path, at, parent, true);
}

GameObject* Templates::Instantiate(const std::string& path, const Placement& at, Transform* parent, bool place) {
  auto it = registry().find(path);
  if (it == registry().end()) throw AssetError("no template registered at '" + path + "'");
  Runtime& rt = Runtime::Current();
  // Stays alive until the return, so the factory call, parenting and placement all happen inside
  // it.
  ConstructionScope scope(rt);
  GameObject* go = it->second(rt);
  if (!go) throw AssetError("template '" + path + "' made no object");
  if (parent) go->transform().SetParent(parent, false);
  if (place) go->transform().SetPositionAndRotation(at.position, at.rotation);
  return go;
}

}  // namespace engine
