/*
 * Counts the splash down frame by frame and lets the static `startup` flag end it for the whole
 * process. onStart shows or hides the panel by that flag, and onUpdate does the time-out. A prompt
 * button only sets the flag, which keeps the time-out branch from running.
 */
#include "menu/StartPromp.h"

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/time.h"
#include "platform/prefs/player_prefs.h"
#include "state/GameFormat.h"
#include "state/PrefKeys.h"

bool StartPromp::startup = false;

void StartPromp::reflect(engine::Reflector<StartPromp>& r) {
  r.field("splashScreen", &StartPromp::splashScreen)
      .field("timer", &StartPromp::timer)
      .staticField("startup", &startup)
      .handler("Nothanks", &StartPromp::Nothanks)
      .handler("Yes_sure", &StartPromp::Yes_sure);
}

void StartPromp::onStart() {
  engine::Log::info("Splash:" + GameFormat::Int(PlayerPrefs::GetInt(PrefKeys::Splashads)));
  if (engine::GameObject* s = splashScreen.get()) s->setActive(!startup);
}

void StartPromp::onUpdate() {
  // With 0.01 s left, a 0.016 s frame gives -0.006, which the next test catches at once.
  if (timer >= 0) timer -= engine::Time::deltaTime();
  if (timer <= 0 && !startup) {
    if (engine::GameObject* s = splashScreen.get()) s->setActive(false);
    timer = 0;
    startup = true;
    PlayerPrefs::SetInt(PrefKeys::Splashads, 1);
  }
}

void StartPromp::onDestroy() { PlayerPrefs::SetInt(PrefKeys::Splashads, 0); }

void StartPromp::Nothanks() { startup = true; }
void StartPromp::Yes_sure() { startup = true; }
