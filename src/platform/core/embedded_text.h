#pragma once
// Text files compiled into the program (see cmake/EmbedText.cmake).
#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

struct EmbeddedTextEntry {
  const char* name;
  const char* data;
  size_t size;
};

// The file's content (defined by the generated source of the target that embeds the folder), or nothing when no file of that name was embedded.
std::optional<std::string_view> embeddedText(std::string_view name);

}  // namespace engine
