#pragma once
// UTF-8 helpers. The game keeps its texts as UTF-8 std::strings, but whenever it asks "how long
// is this text" or "is this one character" it means characters (code points), not bytes.
//
// Malformed input never stops a walk: each byte that does not start a well-formed sequence
// (stray continuation bytes, overlong forms, surrogates, values past U+10FFFF, a sequence cut
// short by the end of the text) counts as one character, U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character starting at byte `pos` of `s`, moves `pos` past it and returns it.
// `pos` must be below s.size().
inline char32_t decodeAt(std::string_view s, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char b0 = byte(pos);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  size_t len;
  char32_t cp;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (pos + len > s.size()) {
    ++pos;
    return kReplacement;
  }
  for (size_t i = 1; i < len; ++i) {
    const unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += len;
  return cp;
}

// Number of characters in `s`.
inline size_t charCount(std::string_view s) {
  size_t n = 0;
  for (size_t pos = 0; pos < s.size(); ++n) decodeAt(s, pos);
  return n;
}

// True when `s` is well-formed UTF-8 throughout.
inline bool isValid(std::string_view s) {
  for (size_t pos = 0; pos < s.size();) {
    const size_t before = pos;
    const char32_t cp = decodeAt(s, pos);
    // A real U+FFFD is three bytes long; a replacement for a bad byte moves on by one.
    if (cp == kReplacement && pos - before == 1) return false;
  }
  return true;
}

// `s` with every byte that does not start a well-formed sequence replaced by U+FFFD, as the
// walks above count it: a text that came from a file is made safe to measure and draw.
inline std::string sanitized(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    const size_t before = pos;
    const char32_t cp = decodeAt(s, pos);
    if (cp == kReplacement && pos - before == 1) out += "\xEF\xBF\xBD";
    else out.append(s, before, pos - before);
  }
  return out;
}

// True when any character is outside ASCII (equivalently: any byte is 0x80 or above).
inline bool hasNonAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  return false;
}

// Appends the UTF-8 form of `cp` (invalid code points are written as U+FFFD).
inline void append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

inline std::string encode(char32_t cp) {
  std::string out;
  append(out, cp);
  return out;
}

// Walks the characters of a text:  for (auto [cp, bytes] : engine::utf8::CodePoints(s)) ...
// `bytes` is the character's own slice of `s` (one byte for a malformed one).
class CodePoints {
 public:
  struct Item {
    char32_t cp;
    std::string_view bytes;
  };
  class Iterator {
   public:
    Iterator(std::string_view s, size_t pos) : s_(s), pos_(pos) { load(); }
    Item operator*() const { return {cp_, s_.substr(pos_, next_ - pos_)}; }
    Iterator& operator++() {
      pos_ = next_;
      load();
      return *this;
    }
    bool operator==(const Iterator& o) const { return pos_ == o.pos_; }
    bool operator!=(const Iterator& o) const { return pos_ != o.pos_; }

   private:
    void load() {
      next_ = pos_;
      cp_ = 0;
      if (pos_ < s_.size()) cp_ = decodeAt(s_, next_);
    }
    std::string_view s_;
    size_t pos_;
    size_t next_ = 0;
    char32_t cp_ = 0;
  };
  explicit CodePoints(std::string_view s) : s_(s) {}
  Iterator begin() const { return Iterator(s_, 0); }
  Iterator end() const { return Iterator(s_, s_.size()); }

 private:
  std::string_view s_;
};

}  // namespace engine::utf8
