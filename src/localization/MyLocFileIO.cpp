/*
 * Turns a named XML text resource into the dictionary's map. Read loads the text through the
 * installed loader or the asset folders, parses it into `document`, walks the "Data" entries and
 * drops the document again. The loader is one setting shared by the whole process, while the path
 * and the document belong to each reader.
 */
#include "localization/MyLocFileIO.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "localization/LanguageSelector.h"
#include "platform/core/asset_paths.h"
#include "platform/core/log.h"

namespace {

// Continues after the inserted text, so a replacement is not scanned again. `from` must not be
// empty, or the search would match at each position without end.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
}

std::optional<std::string> readFile(const std::filesystem::path& p) {
  // Binary mode keeps CR LF pairs as they are in the file, where a text-mode read could fold them
  // on some platforms.
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}


std::optional<std::string> defaultLoader(const std::string& name) {
  // The first folder with a readable file wins, even if that file is empty.
  for (const auto& dir : engine::assetFolders())
    if (auto text = readFile(dir / (name + ".xml"))) return text;
  return std::nullopt;
}

LocFileIO::ResourceLoader& loaderSlot() {
  static LocFileIO::ResourceLoader loader;
  return loader;
}

}  // namespace

void LocFileIO::SetResourceLoader(ResourceLoader loader) { loaderSlot() = std::move(loader); }

std::optional<std::string> LocFileIO::LoadTextResource(const std::string& name) {
  const auto& loader = loaderSlot();
  // An empty std::function tests false, which is how a null loader brings the default back.
  return loader ? loader(name) : defaultLoader(name);
}

std::string MyLocFileIO::PreProcessInnerText(std::string innerText) {
  // The order matters: a CR followed by a literal backslash-n becomes CR LF here and a single line
  // feed in the next step.
  replaceAll(innerText, "\\n", "\n");
  replaceAll(innerText, "\r\n", "\n");
  return innerText;
}

void MyLocFileIO::LoadDic() {
  std::optional<std::string> text = LoadTextResource(path);
  if (!text) {
    engine::Log::info("TextAsset Load Failed");
    throw std::runtime_error("localization resource \"" + path + "\" was not found");
  }
  // Carriage returns stay as written: the reader decides per entry what to fold.
  document = std::make_unique<engine::XmlDocument>(
      engine::XmlDocument::parse(*text, engine::XmlParseOptions{.normalizeLineEnds = false}, path));
}

std::shared_ptr<MyDictionary::Map> MyLocFileIO::Read() {
  // Declared before LoadDic so that its destructor clears `document` on each way out, including a
  // throw while parsing or reading entries.
  struct DropDocument {
    MyLocFileIO& io;
    ~DropDocument() { io.UnloadDic(); }
  } dropAtEnd{*this};

  MyDictionary dictionary;
  LoadDic();
  engine::XmlNode root = document->root();
  if (root.name() != "Localizing") return dictionary.Dic();

  size_t entry = 0;
  for (const engine::XmlNode& data : root.children("Data")) {
    ++entry;
    engine::XmlNode uid = data.child("UniqueID");
    if (!uid)
      throw std::runtime_error("localization resource \"" + path + "\": Data entry " + std::to_string(entry) +
                               " has no UniqueID");
    const std::string id = PreProcessInnerText(uid.innerText());
    if (id.empty()) continue;

    if (!dictionary.ContainsKey(id)) {
      auto item = std::make_shared<MyDictionaryItem>();
      // Added before its texts are looked up, so an id without language elements still gets an
      // entry.
      dictionary.AddItem(id, item);
      for (MLanguage lang : LanguageSelector::LanguageList()) {
        engine::XmlNode textNode = data.child(MLanguageName(lang));
        if (!textNode) continue;
        std::string value = textNode.innerText();
        // Only the literal backslash-n is converted for a first entry; CR LF pairs stay in the
        // text, unlike in a repeated entry.
        replaceAll(value, "\\n", "\n");
        item->AddExplain(lang, std::move(value));
      }
    } else {
      MyDictionaryItem& item = dictionary[id];
      for (MLanguage lang : LanguageSelector::LanguageList()) {
        engine::XmlNode textNode = data.child(MLanguageName(lang));
        if (!textNode) {
          engine::Log::error(id + " 键的语言字典读取失败,请检查记录.\n错误语言:" + MLanguageName(lang));
          // Languages handled before the missing one keep their new texts, and those after it keep
          // the earlier ones.
          break;
        }
        item.SetExplain(lang, PreProcessInnerText(textNode.innerText()));
      }
    }
  }
  return dictionary.Dic();
}
