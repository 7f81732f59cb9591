#pragma once
#include <string>

namespace engine {

// Holds back what C libraries print straight to the process's stderr while it lives (SDL's video
// and sound back-ends, ALSA, Wayland, Mesa probing for what is not there): the game says what it
// chose in one line of its own, and the libraries' text goes to the debug log, tagged with `what`.
// Keep the scope to the library calls: the game's own log lines inside it are held back too.
class StderrCapture {
 public:
  explicit StderrCapture(std::string what);
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Ends the capture early and answers what was held back (also logged at the debug level).
  std::string Finish();

 private:
  std::string what_;
  int saved_ = -1;  // the real stderr while the capture runs
  int file_ = -1;   // where the libraries' text goes meanwhile
};

}  // namespace engine
