#pragma once
// ASCII case folding for names that are ASCII by definition (URL schemes, header and key names,
// configuration words): the same in every locale, and bytes of UTF-8 text pass unchanged.
#include <string>
#include <string_view>

namespace engine::text {

inline std::string asciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace engine::text
