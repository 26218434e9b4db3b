// controls.txt: any text gives bindings where every action keeps a key and no key drives two
// actions; the bindings written back read back the same, and the warnings stay short.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "assists/KeyBindings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  KeyBindings k;
  std::string errors;
  (void)k.parse(text, &errors);
  // The first few complaints and a count: a line may be long, but not their number.
  size_t lines = 0;
  for (char c : errors) lines += c == '\n';
  if (lines > static_cast<size_t>(KeyBindings::kShownComplaints) + 1) std::abort();
  std::set<std::string> seen;
  for (int a = 0; a < KeyBindings::kActionCount; ++a) {
    const auto& keys = k.keys(static_cast<KeyBindings::Action>(a));
    if (keys[0].empty()) std::abort();
    for (const std::string& key : keys)
      if (!key.empty() && !seen.insert(key).second) std::abort();
  }
  KeyBindings again;
  std::string againErrors;
  if (!again.parse(k.serialise(), &againErrors) || again.serialise() != k.serialise()) std::abort();
  return 0;
}
