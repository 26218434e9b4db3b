// The phone and browser builds use OpenGL ES 3.0 / WebGL 2: the renderer's shaders must build
// there with nothing but the other version line. Checked in a real GLES 3.0 context on the
// offscreen driver (skipped where the machine offers none).
#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/internal/gl_util.h"
#include "platform/render/internal/shaders.h"

namespace {

// Each test gets its own hidden window and context; a skip in SetUp keeps the test body from
// running, but TearDown still runs.
class GlesContext : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the video subsystem starts, because SDL picks its driver then; the 1
    // replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video: " << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window_ = SDL_CreateWindow("gles", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    // The attributes are global to SDL, so the ES request is cleared once used and later windows
    // in this process don't inherit it.
    SDL_GL_ResetAttributes();
    // Also catches a failed window, since context_ then stays null.
    if (!context_) GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << SDL_GetError();
    SDL_GL_MakeCurrent(window_, context_);
    // Confirms that the driver gave an ES context, as a desktop one would make the test
    // meaningless.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    ASSERT_NE(std::string(version).find("OpenGL ES"), std::string::npos) << version;
  }
  void TearDown() override {
    // Null after an early skip; the context goes before the window it was made for.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

}  // namespace

TEST_F(GlesContext, EveryShaderBuildsAsGlslEs300) {
  namespace sh = engine::shaders;
  struct Program {
    std::string name;
    const char* vertex;
    const char* fragment;
    const char* prelude;
    std::string defines;
  };
  // Kept in a local because the table below holds only a pointer into it, which must stay valid
  // until the last build.
  const std::string skyVertex = sh::skyVertexSource();
  std::vector<Program> programs = {
      {"shadow", sh::kShadowVertex, sh::kShadowFragment, nullptr, ""},
      {"sky", skyVertex.c_str(), sh::kSkyFragment, nullptr, sh::skyDefines()},
      {"world text", sh::kWorldTextVertex, sh::kWorldTextFragment, nullptr, ""},
      {"edge filter", sh::kEdgeFilterVertex, sh::kEdgeFilterFragment, nullptr, ""},
  };
  for (int kind : {0, 1, 2, 4})
    programs.push_back({"ui " + std::to_string(kind), sh::kUiVertex, sh::kUiFragment, nullptr,
                        "#define UI_KIND " + std::to_string(kind) + "\n"});
  // Five tap counts times two lamp settings give ten variants; "mesh 4/1" is built with
  // SHADOW_TAPS 4 and LAMPS 1.
  for (int taps : {0, 1, 4, 8, 16})
    for (int lamps : {0, 1})
      programs.push_back({"mesh " + std::to_string(taps) + "/" + std::to_string(lamps), sh::kMeshVertex,
                          sh::kMeshFragment, sh::kColourPipeline,
                          "#define SHADOW_TAPS " + std::to_string(taps) + "\n#define LAMPS " + std::to_string(lamps) + "\n"});
  for (const Program& p : programs) {
    std::string error;
    const GLuint id = engine::gl::buildProgramWithHeader(engine::gl::kGlslHeaderEs, p.name.c_str(), p.vertex, p.fragment,
                                                         &error, p.prelude, p.defines.c_str());
    // EXPECT rather than ASSERT, so one broken shader is reported with its log and the rest are
    // still tried.
    EXPECT_NE(id, 0u) << p.name << ": " << error;
    if (id) glDeleteProgram(id);
  }
}
