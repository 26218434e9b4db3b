#pragma once
// A sound by name and length. Clips live in one registry for the whole process and are never
// freed, so game code keeps plain `const AudioClip*` fields. The sound data itself belongs to
// the audio backend (the desktop one synthesises its clips at start-up and registers them
// here under the same names); headless, a clip is just a name and a duration.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
 public:
  const std::string& name() const { return name_; }
  float lengthSeconds() const { return lengthSeconds_; }
  // Stable number for backends to key their sample data by.
  uint32_t id() const { return id_; }

  // Registering a name again updates its length and returns the same clip.
  static const AudioClip& registerClip(std::string name, float lengthSeconds);
  static const AudioClip* find(std::string_view name);
  static std::vector<const AudioClip*> all();

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

 private:
  AudioClip(std::string name, float lengthSeconds, uint32_t id)
      : name_(std::move(name)), lengthSeconds_(lengthSeconds), id_(id) {}
  std::string name_;
  float lengthSeconds_;
  uint32_t id_;
};

}  // namespace engine
