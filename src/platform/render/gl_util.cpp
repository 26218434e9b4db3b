#include "platform/render/gl_util.h"

#include <vector>

namespace engine::gl {
namespace {

GLuint compile(GLenum type, const char* body, std::string* error, const char* name) {
  const GLuint s = glCreateShader(type);
  const char* sources[] = {kGlslHeader, body};
  glShaderSource(s, 2, sources, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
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

GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody, std::string* error) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertexBody, error, name);
  if (!vs) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentBody, error, name);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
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

}  // namespace engine::gl
