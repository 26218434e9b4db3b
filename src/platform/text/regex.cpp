/*
 * Matches UTF-8 text through PCRE2 and hands back byte spans into the caller's text. The
 * constructor compiles a pattern once, and search() then runs it and copies the offsets out of a
 * per-thread block. findAll() repeats search() from a moving start position, and replace() and
 * split() are built on its list, copying the text between matches into strings of their own. A
 * match keeps only a view of its subject, so that text has to stay alive while the match is read.
 */
#include "platform/text/regex.h"

// Has to come before the include: it makes the unsuffixed pcre2_ names mean the 8-bit library, so
// lengths and offsets count bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/text/utf8.h"

namespace engine {

namespace {

// A negative length means PCRE2 has no text for the code or it did not fit, so the bare number is
// reported instead.
std::string pcreMessage(int code) {
  PCRE2_UCHAR buf[256];
  int n = pcre2_get_error_message(code, buf, sizeof buf);
  if (n < 0) return "error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

// Match data big enough for the largest pattern seen on this thread, reused across calls so
// that a match allocates nothing.
struct Scratch {
  pcre2_match_data* data = nullptr;
  uint32_t pairs = 0;
  ~Scratch() {
    if (data) pcre2_match_data_free(data);
  }
  // Grows only when a pattern needs more pairs than the block holds, and starts at 16 so that
  // small patterns share one allocation. The block may therefore have more pairs than the caller
  // asked for.
  pcre2_match_data* get(uint32_t wanted) {
    if (wanted > pairs) {
      if (data) pcre2_match_data_free(data);
      pairs = wanted < 16 ? 16 : wanted;
      data = pcre2_match_data_create(pairs, nullptr);
      if (!data) throw std::bad_alloc();
    }
    return data;
  }
};

// The next search on this thread overwrites these offsets, whichever Regex runs it, so search()
// copies them before it returns.
thread_local Scratch tScratch;

}  // namespace

// Owns the compiled pattern and keeps PCRE2's types out of the header. The code is still null when
// compilation fails, hence the test in the destructor.
struct Regex::Compiled {
  pcre2_code* code = nullptr;
  uint32_t captureCount = 0;
  ~Compiled() {
    if (code) pcre2_code_free(code);
  }
};

Regex::Regex(std::string_view pattern, RegexOptions options)
    : pattern_(pattern), compiled_(std::make_unique<Compiled>()) {
  uint32_t flags = PCRE2_UTF | PCRE2_UCP;
  if (options.caseInsensitive) flags |= PCRE2_CASELESS;
  // The newline convention decides what `.` refuses and where `$` may stop short of the end;
  // pin it to a lone line feed rather than trusting how the library was configured.
  pcre2_compile_context* ctx = pcre2_compile_context_create(nullptr);
  if (!ctx) throw std::bad_alloc();
  pcre2_set_newline(ctx, PCRE2_NEWLINE_LF);
  int err = 0;
  PCRE2_SIZE errOffset = 0;
  compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(), flags, &err,
                                  &errOffset, ctx);
  // Released before the result is checked, so the throwing path does not leak it.
  pcre2_compile_context_free(ctx);
  if (!compiled_->code)
    throw RegexError("regular expression \"" + pattern_ + "\" does not compile at offset " +
                     std::to_string(errOffset) + ": " + pcreMessage(err));
  // JIT is an optimisation: where it is unavailable the interpreter gives the same answers.
  pcre2_jit_compile(compiled_->code, PCRE2_JIT_COMPLETE);
  // Counts the groups without group 0: "(a)(b)" gives 2, and search() then asks for 3 pairs.
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &compiled_->captureCount);
}

// Defaulted here, where Compiled is a complete type, as unique_ptr needs for deleting it. A
// moved-from Regex has a null compiled_, and search() on it finds nothing.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

// The whole subject is passed along with the offset rather than a cut-off tail, so ^ and
// lookbehind still see what comes before startByte. A start equal to the size is allowed, since an
// empty match can sit at the very end.
std::optional<RegexMatch> Regex::search(std::string_view subject, size_t startByte) const {
  if (!compiled_ || startByte > subject.size()) return std::nullopt;
  const uint32_t pairs = compiled_->captureCount + 1;
  pcre2_match_data* md = tScratch.get(pairs);
  int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), startByte, 0,
                       md, nullptr);
  if (rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL) return std::nullopt;
  // PCRE2's error codes are negative and ERR1 is the highest of this range, so the comparisons run
  // downwards.
  if (rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21) return std::nullopt;  // not UTF-8
  // The start offset points into the middle of a character.
  if (rc == PCRE2_ERROR_BADUTFOFFSET) return std::nullopt;
  if (rc < 0) throw RegexError("regular expression \"" + pattern_ + "\" gave up: " + pcreMessage(rc));
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
  RegexMatch m;
  m.subject_ = subject;
  m.spans_.resize(pairs);
  for (uint32_t i = 0; i < pairs; ++i) {
    // rc is one more than the highest group that took part. When "(a)|(b)|(c)" matches "b", rc is
    // 3: group 1 is marked unset and group 3 lies past rc, so both keep their default span.
    if (ov[2 * i] == PCRE2_UNSET || (rc > 0 && i >= static_cast<uint32_t>(rc))) continue;
    m.spans_[i] = {ov[2 * i], ov[2 * i + 1], true};
  }
  return m;
}

bool Regex::isMatch(std::string_view subject) const { return search(subject).has_value(); }

std::vector<RegexMatch> Regex::findAll(std::string_view subject) const {
  std::vector<RegexMatch> out;
  size_t pos = 0;
  // The end position is searched too: "x*" on "axb" gives the spans 0-0, 1-2, 2-2 and 3-3.
  while (pos <= subject.size()) {
    auto m = search(subject, pos);
    if (!m) break;
    size_t next = m->end();
    if (m->end() == m->begin()) {
      // An empty match: step over one whole character so the next search starts on a boundary.
      if (next >= subject.size()) {
        out.push_back(std::move(*m));
        break;
      }
      utf8::decodeAt(subject, next);
    }
    out.push_back(std::move(*m));
    pos = next;
  }
  return out;
}

std::string Regex::replace(std::string_view subject, std::string_view replacement) const {
  std::string out;
  size_t copied = 0;
  for (const RegexMatch& m : findAll(subject)) {
    out.append(subject.substr(copied, m.begin() - copied));
    for (size_t i = 0; i < replacement.size(); ++i) {
      char c = replacement[i];
      // A dollar sign that ends the replacement has nothing to select and is copied as it is.
      if (c != '$' || i + 1 >= replacement.size()) {
        out += c;
        continue;
      }
      char d = replacement[i + 1];
      if (d == '$') {
        out += '$';
        ++i;
      } else if (d >= '0' && d <= '9') {
        size_t g = static_cast<size_t>(d - '0');
        size_t j = i + 2;
        // Two digits only when that group exists, so "$10" with one group reads as $1 then "0".
        if (j < replacement.size() && replacement[j] >= '0' && replacement[j] <= '9') {
          size_t g2 = g * 10 + static_cast<size_t>(replacement[j] - '0');
          if (g2 < m.groupCount()) g = g2, ++j;
        }
        out.append(m.group(g));
        // The loop's own ++i then lands on the first character after the group number.
        i = j - 1;
      } else if (d == '{') {
        size_t close = replacement.find('}', i + 2);
        std::string_view digits = close == std::string_view::npos ? std::string_view{}
                                                                  : replacement.substr(i + 2, close - i - 2);
        // Takes one to three digits. Anything else, such as "${name}" or a missing brace, leaves
        // ok false, so the dollar sign is copied and the rest follows as plain text; whatever g
        // holds by then is not used.
        bool ok = !digits.empty() && digits.size() <= 3;
        size_t g = 0;
        for (char ch : digits) {
          if (ch < '0' || ch > '9') ok = false;
          g = g * 10 + static_cast<size_t>(ch - '0');
        }
        if (ok) {
          out.append(m.group(g));
          i = close;
        } else {
          out += c;
        }
      } else {
        out += c;
      }
    }
    copied = m.end();
  }
  out.append(subject.substr(copied));
  return out;
}

std::vector<std::string> Regex::split(std::string_view subject) const {
  std::vector<std::string> out;
  size_t copied = 0;
  for (const RegexMatch& m : findAll(subject)) {
    // Empty matches at either end would only add empty pieces: splitting "abc" on an empty pattern
    // gives "a", "b", "c". A real separator at an end still yields one, so ",a" split on "," gives
    // "" and "a".
    if (m.end() == m.begin() && (m.begin() == 0 || m.begin() == subject.size())) continue;
    out.emplace_back(subject.substr(copied, m.begin() - copied));
    copied = m.end();
  }
  out.emplace_back(subject.substr(copied));
  return out;
}

std::string_view RegexMatch::group(size_t i) const {
  // An unset group and one that matched nothing both read as empty here; matched() tells them
  // apart.
  if (i >= spans_.size() || !spans_[i].set) return {};
  return subject_.substr(spans_[i].begin, spans_[i].end - spans_[i].begin);
}

bool RegexMatch::matched(size_t i) const { return i < spans_.size() && spans_[i].set; }

size_t RegexMatch::charLength() const { return utf8::charCount(text()); }

}  // namespace engine
