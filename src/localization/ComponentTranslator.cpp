/*
 * Fills a bound text component with the text for its key or language, and can go on watching it
 * for changes. InitText does the filling; onStart calls it for a plain translator and onEnable for
 * a watching one, which then runs Watch as a routine. The subclasses supply only Content and
 * SetContent, through which the base class does its reading and writing. lastContent ties the
 * steps together: it holds what was last seen on display, and a difference from it counts as a
 * change made elsewhere.
 */
#include "localization/ComponentTranslator.h"

#include <stdexcept>

#include "localization/LanguageSelector.h"
#include "localization/Localizor.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"

namespace {

engine::Json fieldsJson(const std::optional<std::vector<LanguageField>>& fields) {
  // Absent fields become null, while a present but empty list becomes an empty array.
  if (!fields) return nullptr;
  engine::Json out = engine::Json::array();
  for (const LanguageField& f : *fields) out.push_back({{"language", MLanguageName(f.language)}, {"explain", f.explain}});
  return out;
}

}  // namespace

void ComponentTranslator::reflect(engine::Reflector<ComponentTranslator>& r) {
  r.field("fields", [](const ComponentTranslator& c) { return fieldsJson(c.fields); });
  r.field("useLocalizationInFile", &ComponentTranslator::useLocalizationInFile);
  r.field("richText", &ComponentTranslator::richText);
  r.field("keepingLocalizing", &ComponentTranslator::keepingLocalizing);
  r.field("srcLangSign", &ComponentTranslator::srcLangSign);
  r.field("keyText", &ComponentTranslator::keyText);
  r.field("localizationInterval", &ComponentTranslator::localizationInterval);
  r.field("textMonitor", [](const ComponentTranslator& c) { return c.textMonitor; });
  r.field("lastContent",
          [](const ComponentTranslator& c) { return c.lastContent ? engine::Json(*c.lastContent) : engine::Json(nullptr); });
  r.handler("InitText", &ComponentTranslator::InitText);
  r.handler("RefreshString", &ComponentTranslator::RefreshString);
}

void TextTranslator::reflect(engine::Reflector<TextTranslator>& r) { r.field("label", &TextTranslator::label); }
void TextMeshTranslator::reflect(engine::Reflector<TextMeshTranslator>& r) { r.field("label", &TextMeshTranslator::label); }

// Scans in list order, so the first of several records for one language wins. Absent fields and a
// missing language end in the same exception.
const LanguageField& ComponentTranslator::FirstField(MLanguage language) const {
  if (fields)
    for (const LanguageField& f : *fields)
      if (f.language == language) return f;
  throw std::out_of_range("translator on '" + gameObject().path() + "' has no " + MLanguageName(language) + " text");
}

const LanguageField& ComponentTranslator::ENField() const { return FirstField(MLanguage::EN); }
const LanguageField& ComponentTranslator::CNField() const { return FirstField(MLanguage::CN); }

void ComponentTranslator::Reset() {
  // Read first, since the text on display becomes both the key and the EN record below.
  const std::string current = Content().value_or("");
  fields.emplace();
  for (MLanguage lang : LanguageSelector::LanguageList()) fields->emplace_back(lang, "undefined");
  keyText = current;
  for (LanguageField& f : *fields)
    if (f.language == MLanguage::EN) {
      f.explain = current;
      break;
    }
}

void ComponentTranslator::InitText() {
  // In watching mode the text on display is the key.
  if (keepingLocalizing) {
    const std::string current = Content().value_or("");
    if (keyText != current) keyText = current;
  }
  // Without fields nothing is written; the text on display is only recorded below as the starting
  // point for watching.
  if (fields) {
    // Reading Instance creates the selector when there is none, so a selector is always at
    // hand here; the "no selector: show CN" path of older builds cannot arise.
    LanguageSelector& selector = LanguageSelector::Instance();
    if (useLocalizationInFile) {
      SetContent(richText ? Localizor::GetLocOnRichText(keyText) : Localizor::GetLoc(keyText, "en", nullptr, true));
    } else {
      // Throws when fields holds no record for the selected language, in which case lastContent
      // stays as it was and no watching starts.
      SetContent(FirstField(selector.language).explain);
    }
  }
  // Read back after the write, so that Watch does not take the translator's own text for a change.
  lastContent = Content();
  if (keepingLocalizing) MonitoringText();
}

void ComponentTranslator::RefreshString(const std::string& txt) {
  keyText = txt;
  SetContent(Localizor::GetLoc(txt, "en", nullptr, true));
}

// The changed text itself serves as the key for the lookup; keyText keeps its value.
void ComponentTranslator::OnChangeText(const std::string& text) {
  SetContent(Localizor::GetLoc(text, "en", nullptr, false));
}

void ComponentTranslator::MonitoringText() { textMonitor = startRoutine(Watch()); }

engine::Routine ComponentTranslator::Watch() {
  for (;;) {
    // Waits before the first check, and reads the interval anew on each turn, so a changed value
    // applies from the next wait.
    co_await engine::realSeconds(localizationInterval);
    const std::optional<std::string> current = Content();
    // Compares optionals: having no text component differs from showing an empty text.
    if (lastContent != current) {
      OnChangeText(current.value_or(""));
      // Stores the result, not the key. If code sets "A" and the lookup shows "B", "B" is kept and
      // the next turn finds no difference.
      lastContent = Content();
    }
  }
}

void ComponentTranslator::onEnable() {
  // lastContent starts out as nothing, so the first enabling with a bound text always differs and
  // starts the work. Enabling again with the text untouched does nothing here.
  if (keepingLocalizing && Content() != lastContent) InitText();
}

void ComponentTranslator::onStart() {
  if (!keepingLocalizing) InitText();
}

void ComponentTranslator::onDestroy() {
  // Watch loops without an end of its own, so it has to be stopped here.
  if (textMonitor) stopRoutine(textMonitor);
  textMonitor = 0;
}

// ---- bound to a UI text -------------------------------------------------------------------

engine::Text* TextTranslator::Label() {
  // Looked up on first use and then kept; while none is found, each call looks again.
  if (!label) label = getComponent<engine::Text>();
  return label.get();
}

std::optional<std::string> TextTranslator::Content() {
  if (engine::Text* t = Label()) return t->text();
  // Nothing, as opposed to an empty string, tells the base class that no text is bound.
  return std::nullopt;
}

void TextTranslator::SetContent(const std::string& value) {
  if (engine::Text* t = Label()) t->setText(value);
}

// ---- bound to a 3D text mesh --------------------------------------------------------------

engine::TextMesh* TextMeshTranslator::Label() {
  if (!label) label = getComponent<engine::TextMesh>();
  return label.get();
}

std::optional<std::string> TextMeshTranslator::Content() {
  if (engine::TextMesh* t = Label()) return t->text();
  return std::nullopt;
}

void TextMeshTranslator::SetContent(const std::string& value) {
  // With no mesh bound the write is dropped silently.
  if (engine::TextMesh* t = Label()) t->setText(value);
}
