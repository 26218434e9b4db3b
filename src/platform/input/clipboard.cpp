/*
 * Chooses on each call between SDL's clipboard and a process-wide string, by whether SDL's video
 * subsystem is running; setText fills the string in both cases.
 */
#include "platform/input/clipboard.h"

#include <SDL2/SDL.h>

namespace engine {

namespace {
std::string& memory() {
  static std::string text;
  return text;
}
bool windowed() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
}  // namespace

std::string Clipboard::text() {
  if (!windowed()) return memory();
  char* t = SDL_GetClipboardText();
  std::string out = t ? t : "";
  SDL_free(t);
  return out;
}

void Clipboard::setText(std::string_view text) {
  memory() = std::string(text);
  if (windowed()) SDL_SetClipboardText(memory().c_str());
}

}  // namespace engine
