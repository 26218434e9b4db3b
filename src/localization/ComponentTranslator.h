#pragma once
// Self-translating text components. A translator sits beside a UI text (TextTranslator) or a
// 3D text mesh (TextMeshTranslator) and shows the selected language's text: either one typed
// into `fields`, or its key text looked up in the localization file (`useLocalizationInFile`).
//
// A plain translator sets its text once, on its first frame. A watching one
// (`keepingLocalizing`) sets it when enabled and then checks every `localizationInterval`
// seconds of real time whether code changed the text; a changed text is taken as a key and
// looked up. Language changes at run time are not followed (the language is chosen once).
#include <optional>
#include <string>
#include <vector>

#include "localization/MLanguage.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class Text;
class TextMesh;
}

class ComponentTranslator : public engine::Behaviour {
  SPOTON_COMPONENT(ComponentTranslator, engine::Behaviour)

 public:
  // Texts per language. Absent until the component is "added in the editor" (Reset); a
  // translator made by code without Reset has none and only watches.
  std::optional<std::vector<LanguageField>> fields;
  bool useLocalizationInFile = false;
  bool richText = false;  // the key carries markup tags: use the tag-safe lookup
  bool keepingLocalizing = false;
  std::string srcLangSign = "en";  // editor label "源语言标识符(en,zh-cn,ru,ja,ru等)"; unused at run time
  std::string keyText;
  float localizationInterval = 0.5f;  // seconds of real time; the editor keeps it within 0.1..5
  engine::RoutineId textMonitor = 0;
  std::optional<std::string> lastContent;

  // The bound text; the base class has none (reads as nothing, ignores writes).
  virtual std::optional<std::string> Content() { return std::nullopt; }
  virtual void SetContent(const std::string& value) { (void)value; }

  // The first record of that language; none such throws std::out_of_range.
  const LanguageField& ENField() const;
  const LanguageField& CNField() const;

  virtual void InitText();
  // Makes `txt` the key and shows its dictionary text.
  void RefreshString(const std::string& txt);
  virtual void OnChangeText(const std::string& text);
  virtual void MonitoringText();

  // What adding (or resetting) the component in the editor does: one "undefined" record per
  // language, the current text as the key and as the EN record's text. Scene builders call it.
  void Reset();

  void onEnable() override;
  void onStart() override;
  void onDestroy() override;

 private:
  engine::Routine Watch();
  const LanguageField& FirstField(MLanguage language) const;
};

class TextTranslator : public ComponentTranslator {
  SPOTON_COMPONENT(TextTranslator, ComponentTranslator)

 public:
  static constexpr const char* kContextMenu = "CONTEXT/Text/添加翻译组件";
  static constexpr const char* kReferencesMenu = "Tools/Localize/获取当前场景Text引用情况";

  std::optional<std::string> Content() override;
  void SetContent(const std::string& value) override;

 private:
  engine::Text* Label();
  engine::Handle<engine::Text> label;
};

class TextMeshTranslator : public ComponentTranslator {
  SPOTON_COMPONENT(TextMeshTranslator, ComponentTranslator)

 public:
  static constexpr const char* kContextMenu = "CONTEXT/TextMesh/添加翻译组件";
  static constexpr const char* kReferencesMenu = "Tools/Localize/获取当前场景TextMesh引用情况";

  std::optional<std::string> Content() override;
  void SetContent(const std::string& value) override;

 private:
  engine::TextMesh* Label();
  engine::Handle<engine::TextMesh> label;
};
