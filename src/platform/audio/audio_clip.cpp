/*
 * Keeps the process-wide clip table: registering adds or updates an entry, lookups hand out plain
 * pointers into it. Nothing is erased, and each clip has its own heap allocation, so those
 * pointers stay valid as the map grows.
 */
#include "platform/audio/audio_clip.h"

#include <algorithm>
#include <map>
#include <memory>

namespace engine {
namespace {
std::map<std::string, std::unique_ptr<AudioClip>, std::less<>>& registry() {
  static std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> r;
  return r;
}
}  // namespace

const AudioClip& AudioClip::registerClip(std::string name, float lengthSeconds) {
  auto& r = registry();
  lengthSeconds = std::max(0.0f, lengthSeconds);
  auto it = r.find(name);
  if (it != r.end()) {
    it->second->lengthSeconds_ = lengthSeconds;
    return *it->second;
  }
  // Counting from the table size gives unique ids from 1 because entries are never removed;
  // erasing one would let a number repeat.
  const auto id = static_cast<uint32_t>(r.size() + 1);
  auto clip = std::unique_ptr<AudioClip>(new AudioClip(name, lengthSeconds, id));
  const AudioClip& ref = *clip;
  r.emplace(std::move(name), std::move(clip));
  return ref;
}

const AudioClip* AudioClip::find(std::string_view name) {
  auto& r = registry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second.get();
}

std::vector<const AudioClip*> AudioClip::all() {
  std::vector<const AudioClip*> out;
  for (const auto& [n, c] : registry()) out.push_back(c.get());
  return out;
}

}  // namespace engine
