/*
 * Plays a level from clipboard text in two stages, decoding and then starting, either of which can
 * refuse: the log gets the detailed reason, the player a general message. When the page starts it
 * also shows a refusal left over from an earlier run.
 */
#include "menu/LevelCodePaste.h"

#include "level/CustomLevelRun.h"
#include "platform/core/log.h"
#include "platform/input/clipboard.h"
#include "platform/ui/text.h"
#include "scenes/level_code.h"

void LevelCodePaste::reflect(engine::Reflector<LevelCodePaste>& r) {
  r.field("message", &LevelCodePaste::message).handler("PasteLevelCode", &LevelCodePaste::PasteLevelCode);
}

void LevelCodePaste::say(const std::string& text) {
  if (engine::Text* t = message.get()) t->setText(text);
}

void LevelCodePaste::onStart() {
  const std::string refused = CustomLevelRun::takeRefusal();
  if (!refused.empty()) say(refused);
}

void LevelCodePaste::PasteLevelCode() {
  const LevelCodeResult r = LevelCode::decode(engine::Clipboard::text());
  if (!r.ok()) {
    engine::Log::info("level code refused: " + r.detail);
    say(LevelCode::message(r.error));
    return;
  }
  std::string why;
  // r.layout is dereferenced only past the ok() check; a start failure shows as BadLevel whatever
  // `why` says.
  if (!CustomLevelRun::start(*r.layout, &why)) {
    engine::Log::info("level code refused: " + why);
    say(LevelCode::message(LevelCodeError::BadLevel));
    return;
  }
  say("正在载入关卡：" + r.layout->title);
}
