// The test binary never runs with the real home, even when started by hand: before any test,
// HOME and XDG_DATA_HOME point at the suite's folder (CTest names it in BLASTARA_TEST_HOME) or at
// a fresh temporary one, and BLASTARA_DATA_DIR is dropped. SDL gets the drivers the suite is
// written for unless the caller chose others. The game binaries the tests start inherit all of it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct TestHome {
  std::filesystem::path made;  // removed at exit; the suite's own folder is not ours to remove

  TestHome() {
    std::string home;
    if (const char* own = std::getenv("BLASTARA_TEST_HOME"); own && *own) {
      home = own;
    } else {
      std::string tmpl = (std::filesystem::temp_directory_path() / "blastara-test-home-XXXXXX").string();
      if (!mkdtemp(tmpl.data())) {  // no safe home: better no tests than the player's files
        std::fprintf(stderr, "cannot make a temporary home folder for the tests in %s\n", tmpl.c_str());
        std::abort();
      }
      made = home = tmpl;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(home) / ".local/share", ec);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    unsetenv("BLASTARA_DATA_DIR");
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  ~TestHome() {
    std::error_code ec;
    if (!made.empty()) std::filesystem::remove_all(made, ec);
  }
};

TestHome testHome;

}  // namespace
