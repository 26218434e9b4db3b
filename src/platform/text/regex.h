#pragma once
// Regular expressions for game code, backed by PCRE2 (UTF + UCP, JIT-compiled once when the
// Regex is built; keep Regex objects around rather than building one per call).
//
// Pattern semantics the game's texts rely on:
//   \d \w \s \W   Unicode-aware (a full-width digit is a \d, an ideograph is a \w)
//   .             any character except a line feed
//   $             the end of the text, or just before a single line feed that ends it
//   ^             the start of the text (no multi-line mode)
//   lazy quantifiers (+? *?), and case-insensitive matching on request
//
// Offsets in matches are byte offsets into the UTF-8 subject; lengths in characters are
// available through charLength(). A subject that is not valid UTF-8 never matches.
// Thread-safe: a Regex may be shared by threads once built (per-thread scratch space).
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A pattern that does not compile, or a match that gave up (backtracking limit): the message
// names the pattern and says what went wrong.
class RegexError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RegexOptions {
  bool caseInsensitive = false;
};

class RegexMatch {
 public:
  // Group 0 is the whole match. An unset group (an optional group that did not take part)
  // reads as empty and `matched(i)` is false; a group number past the pattern's reads the same.
  std::string_view group(size_t i) const;
  bool matched(size_t i) const;
  size_t groupCount() const { return spans_.size(); }  // including group 0
  size_t begin() const { return spans_.at(0).begin; }   // byte offset
  size_t end() const { return spans_.at(0).end; }       // byte offset, one past the match
  std::string_view text() const { return group(0); }
  size_t charLength() const;                            // of the whole match, in characters

 private:
  friend class Regex;
  struct Span {
    size_t begin = 0, end = 0;
    bool set = false;
  };
  std::string_view subject_;
  std::vector<Span> spans_;
};

class Regex {
 public:
  // Throws RegexError when the pattern does not compile.
  explicit Regex(std::string_view pattern, RegexOptions options = {});
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  const std::string& pattern() const { return pattern_; }

  // Whether the pattern matches anywhere in `subject` (use ^...$ for a whole-text test).
  bool isMatch(std::string_view subject) const;
  // The first match at or after byte `startByte`. The returned match refers into `subject`,
  // which must outlive it.
  std::optional<RegexMatch> search(std::string_view subject, size_t startByte = 0) const;
  // Every non-overlapping match, left to right (an empty match moves on by one character).
  std::vector<RegexMatch> findAll(std::string_view subject) const;
  // Replaces every match. In `replacement`, $1..$99 and ${n} insert a group, $0 the whole
  // match, $$ a dollar sign; an unset group inserts nothing.
  std::string replace(std::string_view subject, std::string_view replacement) const;
  // The pieces between matches (an empty text gives one empty piece).
  std::vector<std::string> split(std::string_view subject) const;

 private:
  struct Compiled;
  std::string pattern_;
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace engine
