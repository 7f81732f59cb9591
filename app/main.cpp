#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Runtime.h"

int main(int argc, char** argv) {
  engine::Paths::SetExecutablePath(argv[0]);
  engine::Runtime rt;
  rt.RunFrames(60);
  engine::Log::Infof("headless runtime ran {} frames ({:.2f} s of game time)", rt.time().frameCount, rt.time().time);
  return 0;
}
