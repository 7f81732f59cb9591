/*
 * Points the stderr descriptor at a temporary file; Finish puts the old one back, reads the file
 * and logs its lines. A negative file_ means no capture is running, so the destructor does nothing
 * after an early Finish.
 */
#include "engine/core/StderrCapture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace engine {

StderrCapture::StderrCapture(std::string what) : what_(std::move(what)) {
  std::fflush(stderr);
  char name[] = "/tmp/blastara-stderr-XXXXXX";
  file_ = mkstemp(name);
  if (file_ < 0) return;  // nothing held back: the text stays on the console
  // The name goes at once; the open descriptor keeps the file until it is closed.
  unlink(name);
  saved_ = dup(STDERR_FILENO);
  if (saved_ < 0 || dup2(file_, STDERR_FILENO) < 0) {
    if (saved_ >= 0) close(saved_);
    close(file_);
    saved_ = file_ = -1;
  }
}

StderrCapture::~StderrCapture() { Finish(); }

std::string StderrCapture::Finish() {
  if (file_ < 0) return "";
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  std::string text;
  char buf[4096];
  if (lseek(file_, 0, SEEK_SET) == 0)
    for (ssize_t n; (n = read(file_, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(file_);
  saved_ = file_ = -1;
  // The real stderr is back by now, so these log lines aren't captured. Empty lines are skipped.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) Log::Debugf("{} (library output): {}", what_, text.substr(at, end - at));
    at = end + 1;
  }
  return text;
}

}  // namespace engine
