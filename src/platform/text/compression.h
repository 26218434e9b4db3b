#pragma once
// Byte compression for the game's short shareable texts and saved recordings: raw DEFLATE
// (zlib's, at its best level) and a CRC-32 to check what came back.
//
// Inflating is bounded: the caller says how many bytes the result may have at most, and input
// that would inflate to more, ends early or carries bytes after its end is refused. This is
// the form meant for text a player pastes from anywhere.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string deflateBytes(std::string_view data);
// Nothing when `data` is not one whole raw DEFLATE stream of at most `maxBytes` once inflated.
std::optional<std::string> inflateBytes(std::string_view data, size_t maxBytes);
uint32_t crc32Of(std::string_view data);

// URL-safe base64 without padding (A-Z a-z 0-9 - _): text that survives a chat and a URL.
std::string base64UrlEncode(std::string_view bytes);
// Nothing for a character outside the alphabet; `cut` is set when the text ends mid-byte
// (spare bits not zero, or a lone last character).
std::optional<std::string> base64UrlDecode(std::string_view text, bool& cut);

}  // namespace engine
