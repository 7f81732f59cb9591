#pragma once
// The browser build's frame loop: the page calls a frame each time it draws instead of the game
// looping (a loop that never returns would freeze the page).
#include <functional>

namespace engine::web {

// Calls `frame` once per browser frame while it answers true, then `finish`, whose answer is
// the program's exit status. Does not return: main's stack stays as it is, so `frame` and
// `finish` may refer to main's locals.
[[noreturn]] void RunFrames(std::function<bool()> frame, std::function<int()> finish);

// Seconds since the previous frame the browser gave when that many are due at `fps` (0: every
// frame), else a negative number: the frame is skipped. The browser draws at the display's rate;
// a lower limit is kept by leaving frames out.
double FrameDue(int fps);

}  // namespace engine::web
