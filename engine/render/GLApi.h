#pragma once
// The OpenGL API the renderer is written against: desktop GL 3.3 core through libepoxy, or
// OpenGL ES 3.0 (WebGL 2) in the browser. Include it before any other GL header.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define BLASTARA_GLES 1
#else
#include <epoxy/gl.h>
#endif
