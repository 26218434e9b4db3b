#pragma once
// Reads the localization XML resource into the dictionary's map.
//
// The file:  <Localizing>
//              <Data><UniqueID>Start</UniqueID><CN>开始</CN><EN>Start</EN></Data> ...
//            </Localizing>
// Element names are exact; a literal backslash-n in a text or an id stands for a line break.
// The first entry of an id needs no language element; a repeated id replaces the earlier
// texts and must carry every language (a missing one is logged and ends that entry).
//
// Text resources are found by name through a loader (see SetResourceLoader); by default in
// the assets folder as "<name>.xml".
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "localization/MyDictionary.h"
#include "platform/text/xml.h"

class LocFileIO {
 public:
  LocFileIO() = default;
  explicit LocFileIO(std::string resourcePath) : path(std::move(resourcePath)) {}
  virtual ~LocFileIO() = default;

  std::string path;  // the name of the text resource to read

  // Name -> the resource's text, or nothing when there is no such resource.
  using ResourceLoader = std::function<std::optional<std::string>(const std::string& name)>;
  // Replaces where text resources come from (tests, packaged builds); nullptr restores the
  // default: "<name>.xml" in $SPOTON_ASSETS_DIR, else in "assets/" beside the program or
  // above it, else in the source tree's assets/.
  static void SetResourceLoader(ResourceLoader loader);
  static std::optional<std::string> LoadTextResource(const std::string& name);
};

class MyLocFileIO : public LocFileIO {
 public:
  explicit MyLocFileIO(std::string resourcePath) : LocFileIO(std::move(resourcePath)) {}

  // The parsed document while a read is under way, otherwise null.
  std::unique_ptr<engine::XmlDocument> document;

  // Reads the whole resource. Throws when the resource is missing (std::runtime_error),
  // is not well-formed XML (engine::XmlError), or has a "Data" entry without "UniqueID"
  // (std::runtime_error). A file without "Localizing" or without entries gives an empty map.
  virtual std::shared_ptr<MyDictionary::Map> Read();

  // Loads and parses the resource into `document` (errors as for Read).
  void LoadDic();
  void UnloadDic() { document.reset(); }

 private:
  // Backslash-n to line feed, then CR LF to line feed.
  static std::string PreProcessInnerText(std::string innerText);
};
