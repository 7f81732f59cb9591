/*
 * Finds the asset and data directories by trying sources in order and taking the first that
 * answers. Values set by the program win over environment variables, and an empty variable counts
 * as unset.
 */
#include "engine/core/Paths.h"

#include <cstdlib>
#include <optional>

namespace engine {
namespace fs = std::filesystem;
namespace {
std::optional<fs::path> g_assets, g_data, g_exe;
}

void Paths::SetAssetRoot(fs::path p) { g_assets = std::move(p); }
void Paths::SetDataDir(fs::path p) { g_data = std::move(p); }
void Paths::SetExecutablePath(fs::path p) { g_exe = std::move(p); }

fs::path Paths::AssetRoot() {
  if (g_assets) return *g_assets;
  if (const char* e = std::getenv("BLASTARA_ASSETS"); e && *e) return e;
  if (g_exe) {
    std::error_code ec;
    // Climbs from the executable's folder towards the root. The error code makes an unreadable
    // folder count as a miss instead of throwing.
    for (fs::path d = fs::absolute(*g_exe, ec).parent_path(); !d.empty(); d = d.parent_path()) {
      if (fs::exists(d / "assets" / "data", ec)) return d / "assets";
      if (fs::exists(d / "share/blastara/assets/data", ec)) return d / "share/blastara/assets";
      // The root is its own parent, so without this the loop would never end.
      if (d == d.root_path()) break;
    }
  }
  return BLASTARA_ASSET_DIR;
}

fs::path Paths::DataDir() {
  if (g_data) return *g_data;
  if (const char* e = std::getenv("BLASTARA_DATA_DIR"); e && *e) return e;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "blastara";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local/share/blastara";
  return fs::temp_directory_path() / "blastara";
}

}  // namespace engine
