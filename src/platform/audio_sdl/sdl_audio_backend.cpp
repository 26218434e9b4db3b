/*
 * Plays voices on an SDL output device by letting SDL pull samples from a Mixer. open() starts the
 * audio subsystem, opens a stereo float device and builds the Mixer for the rate the device
 * granted; from then on Impl::callback runs on SDL's audio thread. The voice and gain calls change
 * that same Mixer from the caller's thread, each through Impl::locked, so a change cannot land in
 * the middle of a callback.
 */
#include "platform/audio_sdl/internal/sdl_audio_backend.h"

#include <SDL2/SDL.h>

#include <set>

#include "platform/audio/audio_clip.h"
#include "platform/audio_sdl/builtin_clips.h"
#include "platform/audio_sdl/internal/mixer.h"
#include "platform/core/log.h"

namespace engine {

struct SdlAudioBackend::Impl {
  SDL_AudioDeviceID device = 0;
  int rate = 48000;
  std::unique_ptr<Mixer> mixer;
  std::set<std::string> warned;
  bool subsystem = false;

  static void callback(void* user, Uint8* stream, int bytes) {
    auto* self = static_cast<Impl*>(user);
    // A stereo frame is two 4-byte floats, so a 4096-byte buffer asks the mixer for 4096 / 8 = 512
    // frames.
    self->mixer->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
  }

  // Runs `fn` on the mixer with the audio thread held off.
  template <class F>
  void locked(F&& fn) {
    SDL_LockAudioDevice(device);
    fn(*mixer);
    SDL_UnlockAudioDevice(device);
  }
};

SdlAudioBackend::SdlAudioBackend() : impl_(std::make_unique<Impl>()) {}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = std::string("SDL could not start its audio: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
  Impl& d = *b->impl_;
  // Set as soon as the init succeeds, so the destructor pairs it with one quit even when the
  // device fails to open.
  d.subsystem = true;
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;  // about 11 ms: short enough that a click sounds with the press
  want.callback = &Impl::callback;
  want.userdata = &d;
  // The mixer adapts to the device's rate; SDL converts format and channels if it must.
  d.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (d.device == 0) {
    if (error) *error = std::string("no sound device could be opened: ") + SDL_GetError();
    return nullptr;  // the destructor gives the subsystem back
  }
  d.rate = have.freq;
  d.mixer = std::make_unique<Mixer>(d.rate);
  // SDL opens a device paused. Unpausing comes last because the callback needs the mixer to exist.
  SDL_PauseAudioDevice(d.device, 0);
  return b;
}

SdlAudioBackend::~SdlAudioBackend() {
  // Closing the device ends the callbacks before impl_ and its mixer are destroyed. Device 0 means
  // the open failed.
  if (impl_->device) SDL_CloseAudioDevice(impl_->device);
  if (impl_->subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::startVoice(uint64_t voice, const AudioClip& clip, float gain, float pitch, bool loop) {
  const SynthClip* data = findBuiltInClip(clip.name());
  if (!data) {
    // insert().second is true only for a name not yet in the set, so each clip name is logged
    // once.
    if (impl_->warned.insert(clip.name()).second)
      Log::warning("sound clip \"" + clip.name() + "\" has no sound data; it plays silently");
    return;
  }
  const MixerClip mc{data->sampleRate, &data->samples};
  impl_->locked([&](Mixer& m) { m.start(voice, mc, gain, pitch, loop); });
}
void SdlAudioBackend::stopVoice(uint64_t voice) {
  impl_->locked([&](Mixer& m) { m.stop(voice); });
}
void SdlAudioBackend::setVoiceGain(uint64_t voice, float gain) {
  impl_->locked([&](Mixer& m) { m.setGain(voice, gain); });
}
void SdlAudioBackend::setVoicePitch(uint64_t voice, float pitch) {
  impl_->locked([&](Mixer& m) { m.setPitch(voice, pitch); });
}
void SdlAudioBackend::setVoicePaused(uint64_t voice, bool paused) {
  impl_->locked([&](Mixer& m) { m.setVoicePaused(voice, paused); });
}
void SdlAudioBackend::setMasterGain(float gain) {
  impl_->locked([&](Mixer& m) { m.setMasterGain(gain); });
}
void SdlAudioBackend::setPaused(bool paused) {
  impl_->locked([&](Mixer& m) { m.setPaused(paused); });
}

int SdlAudioBackend::sampleRate() const { return impl_->rate; }
const char* SdlAudioBackend::driverName() const { return SDL_GetCurrentAudioDriver(); }

}  // namespace engine
