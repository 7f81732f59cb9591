#pragma once
// Shared pieces of the fuzz targets: a private copy of the authored data to overwrite one file
// of, a muted log, an in-memory preference store, and the rule for what counts as a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/storage/Prefs.h"

namespace fuzz {

// A loader may refuse its input only with engine::AssetError; anything else escaping it (a
// library's type error, an out-of-range index) is a fault the fuzzer reports.
[[noreturn]] inline void Finding(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

// The process-wide setup every target shares, made on first use.
class Sandbox {
 public:
  static Sandbox& Get() {
    static Sandbox s;
    return s;
  }
  const std::filesystem::path& root() const { return root_; }  // an asset root: root/data/*.json
  const std::filesystem::path& scratch() const { return scratch_; }

  // Replaces authored file `name` ("Levels", "AbilitiesSOs/DeflectBomb") with the input.
  void Write(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(root_ / "data" / (name + ".json"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  void Restore(const std::string& name) {
    std::filesystem::copy_file(std::filesystem::path(BLASTARA_ASSET_DIR) / "data" / (name + ".json"),
                               root_ / "data" / (name + ".json"), std::filesystem::copy_options::overwrite_existing);
  }
  void ClearLog() { log_->Clear(); }

 private:
  Sandbox() {
    // In memory where the system has it: the store's target syncs to disk on every run.
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                                    ? std::filesystem::path("/dev/shm")
                                    : std::filesystem::temp_directory_path();
    std::string tmpl = (tmp / "blastara-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) Finding("mkdtemp failed");
    base_ = tmpl;
    root_ = base_ / "assets";
    scratch_ = base_ / "scratch";
    std::filesystem::create_directories(scratch_);
    std::filesystem::create_directories(root_);
    std::filesystem::copy(std::filesystem::path(BLASTARA_ASSET_DIR) / "data", root_ / "data",
                          std::filesystem::copy_options::recursive);
    engine::Paths::SetAssetRoot(root_);
    engine::Paths::SetDataDir(base_ / "data");  // never the player's folder
    prefs_ = std::make_unique<engine::ScopedPrefStore>();
    log_ = std::make_unique<engine::LogCapture>();
    std::atexit([] { std::filesystem::remove_all(Get().base_); });
  }
  std::filesystem::path base_, root_, scratch_;
  std::unique_ptr<engine::ScopedPrefStore> prefs_;
  std::unique_ptr<engine::LogCapture> log_;
};

// Loads data asset `path` of type T from `file` holding the input, through the same Assets the
// game uses. Only AssetError may come out.
template <class T>
void LoadAsset(const std::string& file, const std::string& path, const uint8_t* data, size_t size) {
  Sandbox& box = Sandbox::Get();
  box.Write(file, data, size);
  box.ClearLog();
  engine::Assets assets(box.root());
  try {
    assets.Get<T>(path);
  } catch (const engine::AssetError&) {
  } catch (const std::exception& e) {
    Finding(e.what());
  }
}

}  // namespace fuzz
