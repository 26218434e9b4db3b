#pragma once
// Saving the frame on screen as a PNG: the automation `screenshot` command and the F12 key.
#include <string>

namespace engine {

class Engine;
class AutomationServer;

// Writes the last rendered frame (rendering one first if none has been drawn yet). False with a
// sentence in `error` when the game runs headless or the file cannot be written.
bool captureScreenshot(Engine& engine, const std::string& path, std::string* error);

// Adds the `screenshot` command ({"cmd": "screenshot", "path": ...} -> {"path", "width",
// "height"}) to an automation server. Headless it answers with an error. Also gives the
// `stats` command the renderer's figures (scene scale, the last frame's cost, GPU time).
void registerScreenshotCommand(AutomationServer& server);

}  // namespace engine
