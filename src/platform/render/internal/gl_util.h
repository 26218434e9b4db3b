#pragma once
// Small OpenGL helpers for the renderer's passes (platform-internal: includes libepoxy).
//
// Shaders are written once in the common subset of GLSL 3.30 core and GLSL ES 3.00; only the
// header line differs (kGlslHeader). A GLES 3.0 build (Android) switches it with
// SPOTON_GLES.
#include <epoxy/gl.h>

#include <initializer_list>
#include <string>

namespace engine::gl {

inline constexpr const char* kGlslHeaderDesktop = "#version 330 core\n";
inline constexpr const char* kGlslHeaderEs =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
#ifdef SPOTON_GLES
inline constexpr const char* kGlslHeader = kGlslHeaderEs;
#else
inline constexpr const char* kGlslHeader = kGlslHeaderDesktop;
#endif

// Compiles and links; on failure returns 0 and fills `error` with the driver's log.
// `defines` (#define lines) go after the header of both shaders, `fragmentPrelude` (shared
// functions) before the fragment body.
GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody, std::string* error,
                    const char* fragmentPrelude = nullptr, const char* defines = nullptr);
// The same with another version header (tests build the GLSL ES variant in a GLES context).
GLuint buildProgramWithHeader(const char* header, const char* name, const char* vertexBody, const char* fragmentBody,
                              std::string* error, const char* fragmentPrelude = nullptr, const char* defines = nullptr);

// Tells the driver that these attachments of `fbo` (0 = the window) are no longer needed, so a
// tile-based GPU does not write them back to memory. Does nothing where the driver lacks it.
void invalidate(GLuint fbo, std::initializer_list<GLenum> attachments);

// Counts the draw calls a frame makes (the renderer reports the figure).
struct DrawCounter {
  int drawCalls = 0;
  int instances = 0;
  long long triangles = 0;
};

}  // namespace engine::gl
