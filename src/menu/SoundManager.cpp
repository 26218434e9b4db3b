/*
 * Connects the settings panel to the stored volume, steering method and quality level. onStart
 * brings the controls in line with the stored values, and each handler then stores the new value
 * and updates what depends on it. ShowSteering and ColourQuality only change pictures, so they
 * serve both the first display and later changes.
 */
#include "menu/SoundManager.h"

#include "platform/core/reflect_json.h"
#include "platform/app/screen.h"
#include "platform/audio/audio_listener.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "state/PrefKeys.h"

namespace {
// An unassigned or destroyed object is skipped, so the panel works with some of its pictures
// missing.
void show(const engine::Handle<engine::GameObject>& o, bool on) {
  if (engine::GameObject* g = o.get()) g->setActive(on);
}
void colour(const engine::Handle<engine::Image>& img, const engine::Color& c) {
  if (engine::Image* i = img.get()) i->setColor(c);
}
}  // namespace

void SoundManager::reflect(engine::Reflector<SoundManager>& r) {
  r.field("soundvol", &SoundManager::soundvol)
      .field("wheelSteerON", &SoundManager::wheelSteerON)
      .field("wheelSteerOFF", &SoundManager::wheelSteerOFF)
      .field("ArrowSteerON", &SoundManager::ArrowSteerON)
      .field("ArrowSteerOFF", &SoundManager::ArrowSteerOFF)
      .field("TiltON", &SoundManager::TiltON)
      .field("TiltOFF", &SoundManager::TiltOFF)
      .field("goodImg", &SoundManager::goodImg)
      .field("bestImg", &SoundManager::bestImg)
      .field("FantasticImg", &SoundManager::FantasticImg)
      .field("qualitycol", [](const SoundManager& s) {
        // The colours are converted one by one into a JSON array, through a getter that only reads
        // them.
        engine::Json a = engine::Json::array();
        for (const auto& c : s.qualitycol) a.push_back(engine::toJson(c));
        return a;
      })
      .handler("setSoundVol", &SoundManager::setSoundVol)
      .handler("ControllMenuWheel", &SoundManager::ControllMenuWheel)
      .handler("ControllMenuTouch", &SoundManager::ControllMenuTouch)
      .handler("ControllMenuTilt", &SoundManager::ControllMenuTilt)
      .handler("SetQualityLevel", &SoundManager::SetQualityLevel);
}

void SoundManager::onStart() {
  // Stored before ShowSteering runs below, which ignores values outside 1..3 and would otherwise
  // have no method to show on a first run.
  if (!PlayerPrefs::HasKey(PrefKeys::Controll)) PlayerPrefs::SetInt(PrefKeys::Controll, 2);
  if (engine::Slider* s = soundvol.get()) s->setValue(PlayerPrefs::GetFloat(PrefKeys::SoundVol));
  ShowSteering(PlayerPrefs::GetInt(PrefKeys::Controll));
  ColourQuality(PlayerPrefs::GetInt(PrefKeys::Quality));
}

// The value is both stored for later and applied to the listener, so the change is heard at once.
void SoundManager::setSoundVol() {
  engine::Slider* s = soundvol.get();
  if (!s) return;
  PlayerPrefs::SetFloat(PrefKeys::SoundVol, s->value());
  engine::AudioListener::setVolume(s->value());
}

void SoundManager::ControllMenuWheel() {
  PlayerPrefs::SetInt(PrefKeys::Controll, 1);
  ShowSteering(1);
}
void SoundManager::ControllMenuTouch() {
  PlayerPrefs::SetInt(PrefKeys::Controll, 2);
  ShowSteering(2);
}
void SoundManager::ControllMenuTilt() {
  PlayerPrefs::SetInt(PrefKeys::Controll, 3);
  ShowSteering(3);
}

// Any id is stored and applied, but only 2, 3 and 5 change the highlighted picture.
void SoundManager::SetQualityLevel(int id) {
  PlayerPrefs::SetInt(PrefKeys::Quality, id);
  engine::QualitySettings::setQualityLevel(id, false);
  ColourQuality(id);
}

// Each method has an ON and an OFF picture, and exactly one of each pair is shown. Method 2 shows
// ArrowSteerON, wheelSteerOFF and TiltOFF.
void SoundManager::ShowSteering(int method) {
  if (method < 1 || method > 3) return;
  show(wheelSteerON, method == 1);
  show(wheelSteerOFF, method != 1);
  show(ArrowSteerON, method == 2);
  show(ArrowSteerOFF, method != 2);
  show(TiltON, method == 3);
  show(TiltOFF, method != 3);
}

// Levels 2, 3 and 5 belong to goodImg, bestImg and FantasticImg; another level leaves the colours
// as they are. The pictures not chosen go back to their own entry in qualitycol, so level 3
// highlights bestImg and gives the others entries 0 and 2.
void SoundManager::ColourQuality(int level) {
  if (level != 2 && level != 3 && level != 5) return;
  colour(goodImg, level == 2 ? kHighlight : qualitycol[0]);
  colour(bestImg, level == 3 ? kHighlight : qualitycol[1]);
  colour(FantasticImg, level == 5 ? kHighlight : qualitycol[2]);
}
