#pragma once
#include <filesystem>
#include <string>

namespace engine {

// Where the game reads authored data and writes the user's files.
struct Paths {
  // BLASTARA_ASSETS, then an "assets" folder beside or above the executable, then the source tree.
  static std::filesystem::path AssetRoot();
  static void SetAssetRoot(std::filesystem::path p);
  // --data-dir, then BLASTARA_DATA_DIR, then $XDG_DATA_HOME/blastara, then ~/.local/share/blastara.
  // Not created here; whoever writes creates it.
  static std::filesystem::path DataDir();
  static void SetDataDir(std::filesystem::path p);
  static void SetExecutablePath(std::filesystem::path p);
};

}  // namespace engine
