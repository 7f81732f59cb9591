#pragma once
// The browser build's frame loop: the page calls a frame each time it draws instead of the game
// looping (a loop that never returned would freeze the page).
#include <functional>

namespace engine::web {

// Has the browser call `frame` once per frame while it answers true, then `finish`, whose answer
// is the program's exit status. Returns at once: main returns after it and the page keeps the
// program alive. Nothing the frames use may live on the caller's stack, which is gone by then.
void RunFrames(std::function<bool()> frame, std::function<int()> finish);

// Whether RunFrames has frames coming (main then leaves the tear-down to the last of them).
bool FramesRunning();

// Seconds since the previous frame the browser gave when that many are due at `fps` (0: every
// frame), else a negative number: the frame is skipped. The browser draws at the display's rate;
// a lower limit is kept by leaving frames out.
double FrameDue(int fps);

}  // namespace engine::web
