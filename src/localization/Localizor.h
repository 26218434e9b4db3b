#pragma once
// Turns a key text into the text of the selected language, from the "Localizing" resource.
// The table loads on first use; the language is read from LanguageSelector at every lookup.
//
// Keys meet the file's ids after "normalisation": a literal backslash-n becomes a line feed
// and CR LF becomes LF. An id without an entry, or without a text in the selected language,
// comes back (normalised) as it is, so untranslated keys stay visible.
//
// A missing or malformed resource makes the lookup that loads it throw; the table then stays
// unloaded and the next lookup tries again. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "localization/MyDictionary.h"

class MyLocFileIO;

class Localizor {
 public:
  Localizor() = delete;

  static inline const std::string path = "Localizing";

  // The selected language's text for the id, or the normalised id. `getTranslationOnGoogle`,
  // `srcLang` and `targetLangs` are kept for callers' sake and change nothing.
  static std::string GetText(std::string_view uniqueID, bool getTranslationOnGoogle = true,
                             std::string_view srcLang = "en",
                             const std::vector<std::string>* targetLangs = nullptr);
  static std::string GetLoc(std::string_view word, std::string_view srcLang = "en",
                            const std::vector<std::string>* targetLangs = nullptr,
                            bool getTranslationOnGoogle = true);
  // For texts with markup: the id is looked up with <> written as [], and the result's []
  // come back as <>.
  static std::string GetLocOnRichText(std::string_view word);
  // The entry's whole language-name -> text map (shared, not copied) when the id is present
  // exactly as given (not normalised) and has a text in the selected language; else null.
  static NameTextMapPtr GetLangDic(std::string_view word, std::string_view srcLang = "en",
                                   const std::vector<std::string>* targetLangs = nullptr,
                                   bool getTranslationOnGoogle = true);

  // Replaces each key found in the sentence by its text, key by key in order (a text put in
  // for one key can be matched by a later key).
  static std::string LocalizeFragment(std::string sentence, const std::vector<std::string>& words);
  // The same, but when no key occurs (or there are none) the whole sentence is looked up.
  static std::string LocalizeFragmentIf(std::string sentence, const std::vector<std::string>& words);

  // False for an empty text, a number, only spaces, or one lone non-word character.
  static bool IsNeedLocalize(std::string_view txt);

  // Reloads the table from the resource (starts with UnloadDictionary).
  static void LoadTable();
  // Drops the table; the next lookup loads it again.
  static void UnloadDictionary();

  static bool Inited() { return inited; }
  static const MyDictionary& Table() { return localizingDataDic; }
  static const std::shared_ptr<MyLocFileIO>& FileIO();

 private:
  static std::string PreProcessUniqueID(std::string_view id);
  static const std::string* Lookup(const std::string& normalisedId);

  static MyDictionary localizingDataDic;
  static bool inited;
};
