/*
 * Builds GLSL programs from shared and per-program source pieces, and tells the driver when
 * framebuffer contents are no longer needed. A build compiles the vertex shader, then the fragment
 * shader, then links; the first failing stage puts the driver's log in error, deletes what was
 * created so far and returns 0. All of it needs a current GL context.
 */
#include "platform/render/internal/gl_util.h"

#include <vector>

namespace engine::gl {
namespace {

GLuint compile(const char* header, GLenum type, const char* defines, const char* prelude, const char* body,
               std::string* error, const char* name) {
  const GLuint s = glCreateShader(type);
  // The header comes first because GLSL wants #version ahead of other code, and defines precede
  // the prelude and body so that both can test them. Absent pieces become empty strings, keeping
  // the count at four.
  const char* sources[] = {header, defines ? defines : "", prelude ? prelude : "", body};
  glShaderSource(s, 4, sources, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The extra zeroed byte keeps the text terminated and the buffer non-empty even when the
    // driver reports a length of 0.
    std::vector<char> log(static_cast<size_t>(len) + 1, 0);
    glGetShaderInfoLog(s, len, nullptr, log.data());
    if (error)
      *error = std::string(name) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody, std::string* error,
                    const char* fragmentPrelude, const char* defines) {
  return buildProgramWithHeader(kGlslHeader, name, vertexBody, fragmentBody, error, fragmentPrelude, defines);
}

GLuint buildProgramWithHeader(const char* header, const char* name, const char* vertexBody, const char* fragmentBody,
                              std::string* error, const char* fragmentPrelude, const char* defines) {
  const GLuint vs = compile(header, GL_VERTEX_SHADER, defines, nullptr, vertexBody, error, name);
  if (!vs) return 0;
  const GLuint fs = compile(header, GL_FRAGMENT_SHADER, defines, fragmentPrelude, fragmentBody, error, name);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here; they go when the program does, so the
  // failure path below has just the program to delete.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len) + 1, 0);
    glGetProgramInfoLog(p, len, nullptr, log.data());
    if (error) *error = std::string(name) + " program: " + log.data();
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

bool canInvalidate() {
  // Asked once, at the first call, so a context must be current by then. epoxy encodes versions as
  // ten times major plus minor: desktop 4.3 is 43, ES 3.0 is 30.
  static const bool yes = epoxy_is_desktop_gl() ? (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_invalidate_subdata"))
                                                : epoxy_gl_version() >= 30;
  return yes;
}

void invalidate(GLuint fbo, std::initializer_list<GLenum> attachments) {
  if (!canInvalidate()) return;
  std::vector<GLenum> list;
  for (GLenum a : attachments) {
    if (fbo == 0) {
      // The window's own buffers have their own names.
      if (a == GL_DEPTH_ATTACHMENT) a = GL_DEPTH;
      else if (a == GL_STENCIL_ATTACHMENT) a = GL_STENCIL;
      else if (a == GL_COLOR_ATTACHMENT0) a = GL_COLOR;
    }
    list.push_back(a);
  }
  // The framebuffer stays bound afterwards, but the early return above leaves the binding
  // untouched, so callers should bind what they need next themselves. The listed contents are
  // undefined from here on.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glInvalidateFramebuffer(GL_FRAMEBUFFER, static_cast<GLsizei>(list.size()), list.data());
}

}  // namespace engine::gl
