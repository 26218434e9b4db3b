#pragma once
// The system clipboard as text: the window's clipboard while a window is open (SDL's, which in
// the browser build is the page's), else a text kept in memory, so that headless runs and
// tests paste what they copied.
#include <string>
#include <string_view>

namespace engine {

class Clipboard {
 public:
  Clipboard() = delete;
  static std::string text();
  static void setText(std::string_view text);
};

}  // namespace engine
