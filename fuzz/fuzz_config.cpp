// The config file: any text gives a configuration or a refusal with a message, never a crash;
// every known key reads as text, number and flag, the service hosts pass their own check, and
// the description (secrets redacted) can be made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ads/ADCensor.h"
#include "platform/config/config.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::setStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const engine::Config c = engine::Config::parse(text, "config.toml");
  if (!c.ok() && c.error().empty()) std::abort();
  for (const engine::Config::KnownKey& k : engine::Config::knownKeys()) {
    (void)c.getString(k.key);
    (void)c.getInt(k.key, 7);
    (void)c.getBool(k.key, true);
  }
  const AdServiceSettings s = AdServiceSettings::FromConfig(c);
  // A host that passed its check holds no character that could change the request it is put in.
  for (const std::string& host : {s.regionHost, s.timeHost})
    if (host.find_first_of("/?#@ \t\r\n\\") != std::string::npos) std::abort();
  (void)c.describe();
  engine::Log::clearCaptured();
  return 0;
}
