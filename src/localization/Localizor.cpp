/*
 * Looks up texts in one static table that loads lazily: GetText() and GetLangDic() call
 * LoadTable() while inited is false. GetText() normalises the id, asks Lookup() and falls back to
 * the id. The rich-text and fragment methods are built on GetText(), so they share its loading and
 * its fallback. UnloadDictionary() clears the table and the flag together.
 */
#include "localization/Localizor.h"

#include "localization/LanguageSelector.h"
#include "localization/MyLocFileIO.h"
#include "platform/core/log.h"
#include "platform/text/regex.h"
#include "platform/text/utf8.h"

MyDictionary Localizor::localizingDataDic;
bool Localizor::inited = false;

namespace {

void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Skips the text just put in, so a replacement that contains the search text, such as "a" to
    // "aa", cannot loop forever.
    pos += to.size();
  }
}

void replaceChar(std::string& s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
}

bool isNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Whether the text reads as a number the way the game's usual number parsing would take it:
// white space around, a sign, digits with optional thousands commas, a decimal point, an
// exponent; or one of the infinity / not-a-number words. Any integer is also such a number, so
// one test answers both "is an int" and "is a float". Out-of-range values still count (they
// parse to infinity).
bool readsAsNumber(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && isNumberSpace(s[b])) ++b;
  while (e > b && (isNumberSpace(s[e - 1]) || s[e - 1] == '\0')) --e;
  s = s.substr(b, e - b);
  if (s.empty()) return false;
  size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  std::string_view rest = s.substr(i);
  if (equalsNoCase(rest, "infinity") || rest == "\xE2\x88\x9E") return true;
  // Compares s, not rest, so a sign is accepted before infinity but not before nan.
  if (equalsNoCase(s, "nan")) return true;
  bool digits = false;
  // A comma counts only after a digit, and group sizes are not checked: "1,000" and "1,0" pass,
  // ",5" does not.
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || (s[i] == ',' && digits))) {
    if (s[i] != ',') digits = true;
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') digits = true, ++i;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" fail.
  if (!digits) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool exp = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') exp = true, ++i;
    if (!exp) return false;
  }
  // Leftover characters mean it is no number: "12px" stops at index 2 of 4.
  return i == s.size();
}

}  // namespace

const std::shared_ptr<MyLocFileIO>& Localizor::FileIO() {
  // One reader serves every load, so UnloadDictionary() clears the same object that LoadTable()
  // read through.
  static const std::shared_ptr<MyLocFileIO> fileIO = std::make_shared<MyLocFileIO>(path);
  return fileIO;
}

std::string Localizor::PreProcessUniqueID(std::string_view id) {
  std::string s(id);
  // This step comes first because it can create a CR LF pair: a CR followed by a literal
  // backslash-n becomes CR LF here and one LF below. In the other order the CR would stay in the
  // id.
  replaceAll(s, "\\n", "\n");
  replaceAll(s, "\r\n", "\n");
  return s;
}

// Expects an id that is already normalised. Null covers both a missing entry and an entry without
// the selected language. The result points into the table, so GetText() copies it before
// returning.
const std::string* Localizor::Lookup(const std::string& normalisedId) {
  const auto* item = localizingDataDic.Dic()->find(normalisedId);
  if (!item) return nullptr;
  const NameTextMapPtr& content = (*item)->Content();
  return content->find(MLanguageName(LanguageSelector::Instance().language));
}

std::string Localizor::GetText(std::string_view uniqueID, bool, std::string_view, const std::vector<std::string>*) {
  if (!inited) LoadTable();
  std::string id = PreProcessUniqueID(uniqueID);
  if (const std::string* text = Lookup(id)) return *text;
  return id;
}

std::string Localizor::GetLoc(std::string_view word, std::string_view srcLang,
                              const std::vector<std::string>* targetLangs, bool getTranslationOnGoogle) {
  return GetText(word, getTranslationOnGoogle, srcLang, targetLangs);
}

std::string Localizor::GetLocOnRichText(std::string_view word) {
  std::string key(word);
  replaceChar(key, '<', '[');
  replaceChar(key, '>', ']');
  // On a miss GetText() hands back the bracketed key, and the swap below restores it: "<b>Hi</b>"
  // is looked up as "[b]Hi[/b]" and returns as "<b>Hi</b>".
  std::string text = GetText(key, true, "en");
  replaceChar(text, '[', '<');
  replaceChar(text, ']', '>');
  return text;
}

NameTextMapPtr Localizor::GetLangDic(std::string_view word, std::string_view, const std::vector<std::string>*, bool) {
  if (!inited) LoadTable();
  const auto* item = localizingDataDic.Dic()->find(word);
  if (!item) return nullptr;
  const NameTextMapPtr& content = (*item)->Content();
  if (!content->contains(MLanguageName(LanguageSelector::Instance().language))) return nullptr;
  return content;
}

std::string Localizor::LocalizeFragment(std::string sentence, const std::vector<std::string>& words) {
  for (const std::string& key : words) {
    // Looked up even when the key does not occur, so a load failure can surface here for any list
    // that is not empty.
    std::string text = GetText(key, true, "en");
    // An empty key would "occur" everywhere and has nothing to replace.
    if (!key.empty() && sentence.find(key) != std::string::npos) replaceAll(sentence, key, text);
  }
  return sentence;
}

std::string Localizor::LocalizeFragmentIf(std::string sentence, const std::vector<std::string>& words) {
  std::string copy = sentence;
  bool found = false;
  for (const std::string& key : words) {
    std::string text = GetText(key, true, "en");
    if (!key.empty() && copy.find(key) != std::string::npos) {
      replaceAll(copy, key, text);
      // Records that a key occurred, not that it had a translation. An untranslated key in the
      // sentence still prevents the whole-sentence lookup.
      found = true;
    }
  }
  if (!words.empty() && found) return copy;
  return GetLoc(sentence, "en", nullptr, true);
}

bool Localizor::IsNeedLocalize(std::string_view txt) {
  if (txt.empty()) return false;
  // Numbers need their own test because digits are word characters: "12" would pass the comparison
  // at the end as 0 against 2.
  if (readsAsNumber(txt)) return false;
  std::string squeezed;
  squeezed.reserve(txt.size());
  for (char c : txt)
    if (c != ' ') squeezed += c;
  static const engine::Regex nonWord("\\W");
  const auto m = nonWord.search(squeezed);
  // Only the first match is measured, in characters rather than bytes, so a lone multi-byte symbol
  // counts as 1. "!" gives 1 against 1 and is refused, "!!" gives 1 against 2 and passes, and
  // spaces alone give 0 against 0.
  const size_t matchChars = m ? m->charLength() : 0;
  return matchChars != engine::utf8::charCount(squeezed);
}

void Localizor::LoadTable() {
  UnloadDictionary();
  localizingDataDic = MyDictionary(FileIO());
  // Set only once the dictionary has been built. If reading throws, the flag keeps the false that
  // UnloadDictionary() gave it.
  inited = true;
  for (const auto& [id, item] : localizingDataDic) (void)Lookup(PreProcessUniqueID(id));
}

void Localizor::UnloadDictionary() {
  // A map handed out earlier by GetLangDic() stays alive through its shared pointer, but no longer
  // belongs to the table.
  localizingDataDic = MyDictionary();
  FileIO()->UnloadDic();
  inited = false;
  engine::Log::info("卸载字典成功");
}
