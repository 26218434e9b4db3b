/*
 * Holds one engine's audio state and turns it into what the backend hears. Changes to volume, host
 * mute or the listener list end in pushMaster(), which works out the master gain afresh. Sources
 * join when they start a voice, and beginFrame() moves them on by unscaled time.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/engine.h"

namespace engine {

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = std::move(backend);
  if (backend_) {
    // A new device knows nothing of earlier calls, so it is given the current pause and master
    // gain.
    backend_->setPaused(paused_);
    pushMaster();
  }
}

void AudioSystem::setVolume(float v) {
  volume_ = math::clamp01(v);
  pushMaster();
}

void AudioSystem::setPaused(bool p) {
  if (p == paused_) return;
  paused_ = p;
  if (backend_) backend_->setPaused(p);
}

bool AudioSystem::hasActiveListener() const {
  return std::any_of(listeners_.begin(), listeners_.end(), [](const Handle<AudioListener>& h) {
    const AudioListener* l = h.get();
    return l && l->isActiveAndEnabled();
  });
}

// Volume 0.8 gives 0.8 with an active listener and no host mute, otherwise 0; volume_ itself is
// kept for later.
float AudioSystem::masterGain() const { return hasActiveListener() && !hostMuted_ ? volume_ : 0.0f; }

void AudioSystem::setHostMuted(bool muted) {
  if (muted == hostMuted_) return;
  hostMuted_ = muted;
  pushMaster();
}

void AudioSystem::pushMaster() {
  if (backend_) backend_->setMasterGain(masterGain());
}

void AudioSystem::addListener(AudioListener& l) {
  Handle<AudioListener> h(l);
  if (std::find(listeners_.begin(), listeners_.end(), h) == listeners_.end()) listeners_.push_back(h);
  pushMaster();
}

void AudioSystem::removeListener(AudioListener& l) {
  // Dead handles go in the same pass. The gain is pushed after the removal so that this listener
  // no longer counts.
  std::erase_if(listeners_, [&](const Handle<AudioListener>& h) { return !h || h == Handle<AudioListener>(l); });
  pushMaster();
}

void AudioSystem::addSource(AudioSource& s) {
  Handle<AudioSource> h(s);
  if (std::find(sources_.begin(), sources_.end(), h) == sources_.end()) sources_.push_back(h);
}

void AudioSystem::removeSource(AudioSource& s) {
  std::erase_if(sources_, [&](const Handle<AudioSource>& h) { return !h || h == Handle<AudioSource>(s); });
}

void AudioSystem::beginFrame() {
  // Listener handles of destroyed objects: their onDisable already ran, but keep the list
  // clean.
  std::erase_if(listeners_, [](const Handle<AudioListener>& h) { return !h; });
  std::erase_if(sources_, [](const Handle<AudioSource>& h) { return !h; });
  // Returning before any advance is what holds the voices' remaining time during a pause.
  if (paused_) return;
  const float dt = engine_.time().unscaledDeltaSeconds;
  // This walks sources_ directly, so advance() must not add or remove sources.
  for (const auto& h : sources_)
    if (AudioSource* s = h.get()) s->advance(dt);
}

}  // namespace engine
