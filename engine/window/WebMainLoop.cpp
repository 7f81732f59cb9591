#if defined(__EMSCRIPTEN__)
#include "engine/window/WebMainLoop.h"

#include <emscripten.h>

namespace engine::web {
namespace {

double lastFrame = -1;
bool running = false;

struct Loop {
  std::function<bool()> frame;
  std::function<int()> finish;
};

void OneFrame(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  running = false;
  int status = loop->finish();
  delete loop;
  emscripten_force_exit(status);
}

}  // namespace

void RunFrames(std::function<bool()> frame, std::function<int()> finish) {
  auto* loop = new Loop{std::move(frame), std::move(finish)};
  running = true;
  // 0: at the browser's own pace (requestAnimationFrame). false: return rather than throw to
  // leave main, since the exception's unwinding frees main's stack (locals and all) for reuse.
  emscripten_set_main_loop_arg(OneFrame, loop, 0, false);
}

bool FramesRunning() { return running; }

double FrameDue(int fps) {
  const double now = emscripten_get_now() / 1000.0;
  if (lastFrame < 0) {
    lastFrame = now;
    return 0;
  }
  double dt = now - lastFrame;
  // A little early still counts: frames come at the display's rate, which jitters.
  if (fps > 0 && dt < 0.9 / fps) return -1;
  lastFrame = now;
  return dt;
}

}  // namespace engine::web
#endif
