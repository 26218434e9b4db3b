// The XML reader and the localization file reader on top of it: malformed text is an
// XmlError, a missing UniqueID a runtime_error; nothing else may escape, and nothing may crash.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "localization/MyLocFileIO.h"
#include "platform/core/log.h"
#include "platform/text/xml.h"

namespace {

std::string gResource;

void walk(const engine::XmlNode& root) {
  std::vector<engine::XmlNode> stack{root};
  while (!stack.empty()) {
    engine::XmlNode n = stack.back();
    stack.pop_back();
    (void)n.name();
    (void)n.attribute("x");
    (void)n.parent();
    for (const engine::XmlNode& c : n.children()) stack.push_back(c);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::setStderrEnabled(false);
  LocFileIO::SetResourceLoader([](const std::string&) -> std::optional<std::string> { return gResource; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (bool fold : {true, false}) {
    try {
      auto doc = engine::XmlDocument::parse(text, {.normalizeLineEnds = fold});
      walk(doc.root());
      (void)doc.root().innerText();
    } catch (const engine::XmlError&) {
    }
  }
  gResource = text;
  try {
    MyLocFileIO io("Fuzz");
    auto map = io.Read();
    for (const auto& [id, item] : *map)
      if (id.empty()) __builtin_trap();  // empty ids are skipped
  } catch (const engine::XmlError&) {
  } catch (const std::runtime_error&) {
  }
  engine::Log::clearCaptured();
  return 0;
}
