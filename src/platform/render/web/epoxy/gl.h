#pragma once
// The web build's stand-in for libepoxy: WebGL 2 is OpenGL ES 3.0, whose functions emscripten
// links directly (no loader). Only the web build puts this folder on the include path.
#include <GLES3/gl3.h>
