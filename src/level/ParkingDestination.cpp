/*
 * Drives the level clock, ends the level by time-out or by arrival, and turns the result into
 * coins and stars. The first frame fixes the time limit, later frames move the clock, and a
 * trigger entry books the reward through showBonus before the complete panel opens. The panel's
 * handlers then work from what that left behind: the stopped clock, the hit count and bonusCash.
 * Distance, damage, coins and career stars are kept in PlayerPrefs, while the two ratings of a
 * timed run stay in private fields.
 */
#include "level/ParkingDestination.h"

#include <algorithm>
#include <cmath>

#include "economy/RewardedAdPanel.h"
#include "level/FailReason.h"
#include "level/LeaderBdManger.h"
#include "level/LevelManager.h"
#include "level/SoundController.h"
#include "localization/ChineseLocalization.h"
#include "platform/audio/audio_listener.h"
#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/GameFormat.h"
#include "state/GameState.h"
#include "state/PrefKeys.h"

using engine::Time;

void ParkingDestination::reflect(engine::Reflector<ParkingDestination>& r) {
  r.field("Controller", &ParkingDestination::Controller)
      .field("CollistionCountText", &ParkingDestination::CollistionCountText)
      .field("FailedMenu", &ParkingDestination::FailedMenu)
      .field("LevComptMenu", &ParkingDestination::LevComptMenu)
      .field("seconds", &ParkingDestination::seconds)
      .field("minutes", &ParkingDestination::minutes)
      .field("levcp", &ParkingDestination::levcp)
      .field("stars", &ParkingDestination::stars)
      .field("totalBonus", &ParkingDestination::totalBonus)
      .field("CollisionCount", &ParkingDestination::CollisionCount)
      .field("hits", &ParkingDestination::hits)
      .field("hitsNote", &ParkingDestination::hitsNote)
      .field("bonusCash", &ParkingDestination::bonusCash)
      .field("mycarController", &ParkingDestination::mycarController)
      .field("tcounter", &ParkingDestination::tcounter)
      .field("distTravelTxt", &ParkingDestination::distTravelTxt)
      .field("damageTxt", &ParkingDestination::damageTxt)
      .field("rewardsTxt", &ParkingDestination::rewardsTxt)
      .field("totalBonusTxt", &ParkingDestination::totalBonusTxt)
      .field("min1", &ParkingDestination::min1)
      .field("sec1", &ParkingDestination::sec1)
      .field("TravellTimeMsg", &ParkingDestination::TravellTimeMsg)
      .field("TimeBonusMsg", &ParkingDestination::TimeBonusMsg)
      .field("distancetextMsg", &ParkingDestination::distancetextMsg)
      .field("damagetextMsg", &ParkingDestination::damagetextMsg)
      .field("finishedObj", &ParkingDestination::finishedObj)
      .field("MaxTime", &ParkingDestination::MaxTime)
      .field("ActiveTime", &ParkingDestination::ActiveTime)
      .field("slowDownFillImg", &ParkingDestination::slowDownFillImg)
      .field("_text", &ParkingDestination::_text)
      .handler("showBonus", &ParkingDestination::showBonus)
      .handler("TimeDown", &ParkingDestination::TimeDown)
      .handler("TimeUp", &ParkingDestination::TimeUp)
      .handler("StarBonus", &ParkingDestination::StarBonus)
      .handler("LevelComptBonus", &ParkingDestination::LevelComptBonus)
      .handler("showLevelComptAchievment", &ParkingDestination::showLevelComptAchievment);
}

namespace {

// An empty reference is skipped without a word here and in the helpers below, so a scene may leave
// a panel or label unset.
void setActive(const ParkingDestination::ObjectRef& o, bool on) {
  if (engine::GameObject* g = o.get()) g->setActive(on);
}
bool isActive(const ParkingDestination::ObjectRef& o) {
  engine::GameObject* g = o.get();
  return g && g->activeInHierarchy();
}
void setText(const ParkingDestination::TextRef& t, const std::string& s) {
  if (engine::Text* text = t.get()) text->setText(s);
}
// The captions are shown or hidden with their objects.
void showText(const ParkingDestination::TextRef& t, bool on) {
  if (engine::Text* text = t.get()) text->gameObject().setActive(on);
}

// Without a level manager this is false, so both clocks and the fill bar stand still.
bool engineStarted() {
  LevelManager* lm = LevelManager::StaticInstance.get();
  return lm && lm->isReadytoGo;
}

int levelKey(std::string_view key) { return GameState::ReadIndex(key, GameState::kLevelCount); }

}  // namespace

int ParkingDestination::CollisionAllowance(int vehicleIndex) {
  switch (vehicleIndex) {
    case 0: return 10;
    case 1: return 2;
    case 2: return 3;
    case 3: return 5;
    case 5: return 7;
    default: return 3;
  }
}

int ParkingDestination::NextFreeDrivingScene(int buildIndex) {
  switch (buildIndex) {
    case 1: return 5;
    case 5: return 2;
    case 2: return 4;
    case 4: return 3;
    case 3: return 6;
    case 6: return 1;
    default: return -1;
  }
}

// Copies the limit into min1 and sec1 because the clock itself is consumed as it counts down;
// showBonus and the star ratings later subtract what is left from this copy. A limit of 2:30 gives
// a MaxTime of 150.
void ParkingDestination::onStart() {
  if (GameState::Mode() == PlayMode::TimeChallenge) {
    min1 = minutes;
    sec1 = seconds;
    MaxTime = minutes * 60 + seconds;
    // The limit is on the clock before the engine starts, not the scene's placeholder text.
    showClock();
  } else {
    // Clears any clock value set on the scene, so that the count-up starts from 0:00.
    seconds = 0;
    minutes = 0;
  }
  CollisionCount = CollisionAllowance(PlayerPrefs::GetInt(PrefKeys::CarID));
  mycarController = engine::world::findObjectOfType<engine::VehicleController>();
  rewardedPanel_ = engine::world::findObjectOfType<RewardedAdPanel>();
}

void ParkingDestination::onUpdate() {
  const PlayMode mode = GameState::Mode();
  if (mode == PlayMode::TimeChallenge) {
    TimeDown();
    // Runs straight after TimeDown, so the failure comes in the same frame in which the clock runs
    // out. Both parts of the clock are tested because seconds may dip below zero with a minute
    // still to go: at 1 minute and -0.01 seconds the run continues, and the next step makes it
    // 0:59.
    if (minutes == 0 && seconds <= 0 && tcounter == 0) {
      FailReason::Show(FailedMenu.get(), FailCause::TimeUp);
      setActive(Controller, false);
      if (engine::VehicleController* v = mycarController.get()) v->steeringWheelControl = false;
      // Scaled frame time is zero from here on, which holds the clock and the rest of the game
      // still behind the failure panel.
      Time::setTimeScale(0);
      engine::AudioListener::setPause(true);
      // The clock stays at zero while this component keeps updating, so without this mark the
      // failure would be shown again every frame.
      tcounter = 1;
    }
  } else {
    TimeUp();
  }

  // The completion sound plays out, then the level falls silent.
  if (isActive(LevComptMenu)) {
    // A scene without a sound player counts as one whose sound has ended, so the listener is
    // paused at once.
    SoundController* sound = SoundController::Static.get();
    if (!sound || !sound->isPlaying()) engine::AudioListener::setPause(true);
  }

  if (mode == PlayMode::TimeChallenge && engineStarted()) {
    LevelManager* lm = LevelManager::StaticInstance.get();
    // The manager needs no null check here, since engineStarted has just found it. The bar's time
    // stops while the pause, complete or failure panel is open.
    if (!isActive(lm->pauseMenuObj) && !isActive(lm->levcomptObj) && !isActive(lm->levFailedObj)) {
      ActiveTime += Time::deltaTime();
      // The bar shows the share of the limit still unused: with a MaxTime of 150, 75 driven
      // seconds give 0.5 and a yellow bar, 135 give 0.1 and a red one. Above 0.5 the colour is
      // left as it was. A limit of zero gives an empty bar instead of a division by zero.
      float fill = MaxTime > 0 ? std::clamp(1 - ActiveTime / MaxTime, 0.0f, 1.0f) : 0.0f;
      if (engine::Image* bar = slowDownFillImg.get()) {
        bar->setFillAmount(fill);
        if (fill > 0.2f && fill <= 0.5f) bar->setColor(kYellow);
        else if (fill <= 0.2f) bar->setColor(kRed);
      }
    }
  }
}

void ParkingDestination::showClock() {
  // The count-down steps below zero for one frame before it rolls the minute over or stops;
  // that frame shows zero seconds, never a negative count.
  setText(_text, GameFormat::Clock(minutes, seconds));
}

void ParkingDestination::TimeUp() {
  if (!engineStarted()) return;
  if (seconds >= 59) {
    // The minute turns over on this step, which adds no frame time of its own.
    seconds = 0;
    minutes += 1;
    showClock();
  } else {
    seconds += Time::deltaTime();
    showClock();
  }
}

// Borrowing a minute takes a step of its own that subtracts no frame time, so a limit of 2:00 goes
// to 1:59 on the first step after the engine starts. With no minute left to borrow, both parts are
// set to exactly zero, which drops the negative remainder and keeps the time-out test in onUpdate
// true.
void ParkingDestination::TimeDown() {
  if (!engineStarted()) return;
  if (seconds <= 0) {
    if (minutes > 0) {
      seconds = 59;
      minutes -= 1;
    } else {
      seconds = 0;
      minutes = 0;
    }
    showClock();
  } else {
    seconds -= Time::deltaTime();
    showClock();
  }
}

void ParkingDestination::onTriggerEnter(engine::Collider& other) {
  if (RewardedAdPanel* panel = rewardedPanel_.get()) panel->ShowSkipAds();

  const PlayMode mode = GameState::Mode();
  if (mode == PlayMode::FreeDriving) {
    auto& scenes = engine::world::scenes();
    int next = NextFreeDrivingScene(scenes.activeBuildIndex());
    // A scene outside the ring gives -1: nothing is loaded, but the distance and the bonus are
    // still booked.
    if (next >= 0) scenes.loadScene(next);
    engine::VehicleController* v = mycarController.get();
    PlayerPrefs::SetInt(PrefKeys::Distance, v ? static_cast<int>(v->distanceTravelled()) : 0);
    showBonus();
    return;
  }

  engine::GameObject* panel = LevComptMenu.get();
  // The test for an open panel is what keeps the reward single: a second entry while the panel is
  // up would run showBonus again and add the coins twice. Without a complete panel nothing is paid
  // or unlocked.
  if (!panel || !other.bodyObject().compareTag("Player") || panel->activeInHierarchy()) return;

  // Has to come before the panel opens. It assigns bonusCash afresh, so running it after
  // LevelComptBonus would wipe out the bonuses added there.
  showBonus();
  panel->setActive(true);
  setActive(Controller, false);
  if (engine::VehicleController* v = mycarController.get()) v->steeringWheelControl = false;

  if (mode == PlayMode::Career) {
    GameState::Unlock(mode, levelKey(PrefKeys::LevelID));
  } else if (mode == PlayMode::TimeChallenge) {
    int level = levelKey(PrefKeys::LevelIDTIME);
    if (int unlocked = GameState::Unlock(mode, level))
      engine::Log::info(" Compt TimeLev" + GameFormat::Int(level) + "lev" + GameFormat::Int(unlocked));
  }

  // Both indices are read after the unlock above, and both count whichever mode was played. A
  // career index of 14 reports the first two achievements (above 3 and above 13) but not the third
  // (above 28); a timed index of 9 also earns the one that looks at timed levels alone. Nothing
  // here remembers an earlier report, so each completion sends them again.
  const int career = levelKey(PrefKeys::LevelID);
  const int timed = levelKey(PrefKeys::LevelIDTIME);
  if (career > 3 || timed > 3) LeaderBdManger::ReportUnlocked(LeaderBdManger::achievement_licensed);
  if (career > 13 || timed > 13) LeaderBdManger::ReportUnlocked(LeaderBdManger::achievement_on_the_go);
  if (career > 28 || timed > 28) LeaderBdManger::ReportUnlocked(LeaderBdManger::achievement_expert_rider);
  if (timed > 8) LeaderBdManger::ReportUnlocked(LeaderBdManger::achievement_thriller);

  Time::setTimeScale(0);
  engine::VehicleController* v = mycarController.get();
  PlayerPrefs::SetInt(PrefKeys::Distance, v ? static_cast<int>(v->distanceTravelled()) : 0);
  engine::Log::info("Level Completed");
  // Must start in the same call that opens the panel. onUpdate pauses the listener once the panel
  // is active and no sound is playing, and a paused listener lets no new sound start.
  SoundController::Play(&SoundController::PlayLevlComptSound);

  if (engine::GameObject* finished = finishedObj.get()) {
    size_t marker = static_cast<size_t>(mode == PlayMode::Career ? career : timed);
    // The bound covers levels that have no marker; a negative index would turn into a huge size_t
    // and fail the same test.
    if (marker < finished->children().size()) finished->children()[marker]->setActive(false);
  }
}

// Adds to the saved coins on every call, so it may run only once per arrival. The mode decides
// which captions appear and what is set against the level reward: damage in career, time left in
// time challenge.
void ParkingDestination::showBonus() {
  engine::VehicleController* v = mycarController.get();
  PlayerPrefs::SetInt(PrefKeys::Distance, v ? static_cast<int>(v->distanceTravelled()) : 0);

  const PlayMode mode = GameState::Mode();
  if (mode == PlayMode::Career) {
    setText(distTravelTxt, ChineseLocalization::FormatDistance(PlayerPrefs::GetInt(PrefKeys::Distance)));
    showText(TravellTimeMsg, false);
    showText(distancetextMsg, true);
  } else if (mode == PlayMode::TimeChallenge) {
    // With a limit of 2:30 and 1:05 left, 150 - 65 gives 85 seconds used, split into 1 whole
    // minute and 25 seconds.
    float used = (min1 * 60 + sec1) - (minutes * 60 + seconds);
    float wholeMinutes = std::floor(used / 60);
    setText(distTravelTxt, GameFormat::F0(wholeMinutes) + ":" + GameFormat::F0(used - wholeMinutes * 60));
    showText(TravellTimeMsg, true);
    showText(distancetextMsg, false);
  }

  LevelManager* lm = LevelManager::StaticInstance.get();
  // Added before the career branch below reads the damage, so driving without the belt lowers that
  // payout by 100. A missing level manager counts as no belt.
  if (!lm || !lm->isSeatBeltON) PlayerPrefs::SetInt(PrefKeys::Damage, PlayerPrefs::GetInt(PrefKeys::Damage) + 100);

  // The career level index sets the reward in every mode.
  bonusCash = levelKey(PrefKeys::LevelID) * 1000 + 1000;
  setText(rewardsTxt, GameFormat::Cash(bonusCash));

  if (mode == PlayMode::Career) {
    const int damage = PlayerPrefs::GetInt(PrefKeys::Damage);
    setText(damageTxt, GameFormat::Cash(damage));
    if (engine::Text* t = damageTxt.get()) t->setColor(kRed);
    // At level index 4 the reward is 4 * 1000 + 1000 = 5000, and a saved damage of 300 leaves
    // 4700.
    totalBonus = bonusCash - damage;
    showText(TimeBonusMsg, false);
    showText(damagetextMsg, true);
  } else if (mode == PlayMode::TimeChallenge) {
    // Ten coins for each second left, with the fraction cut off after multiplying: 65.27 seconds
    // left pay 652.
    const int timeBonus = static_cast<int>((minutes * 60 + seconds) * 10);
    totalBonus = bonusCash + timeBonus;
    // The damage label does double duty: here it carries the time bonus in green, in career the
    // damage in red, and the caption beside it is switched to match.
    setText(damageTxt, GameFormat::Int(timeBonus));
    if (engine::Text* t = damageTxt.get()) t->setColor(kGreen);
    showText(damagetextMsg, false);
    showText(TimeBonusMsg, true);
  }

  setText(totalBonusTxt, GameFormat::Cash(totalBonus));
  PlayerPrefs::SetInt(PrefKeys::Tcoins, PlayerPrefs::GetInt(PrefKeys::Tcoins) + totalBonus);
}

namespace {
// The clock at most 0:59, or exactly 1:00 (the count-up clock shows 1:00 for one step only).
bool withinAMinute(float minutes, float seconds) {
  return (minutes == 0 && seconds <= 59) || (minutes == 1 && seconds == 0);
}
}  // namespace

int ParkingDestination::StarsForClock(float minutes, float seconds) {
  if (withinAMinute(minutes, seconds)) return 3;
  if (minutes == 1 && seconds <= 30) return 2;
  if ((minutes == 1 && seconds > 30 && seconds <= 59) || (minutes == 2 && seconds == 0)) return 1;
  if (minutes >= 2 && seconds > 0) return 0;
  return -1;
}

int ParkingDestination::StarsForTimeUsed(float usedSeconds) {
  if (usedSeconds <= 60) return 3;
  if (usedSeconds <= 90) return 2;
  if (usedSeconds <= 120) return 1;
  return 0;
}

// Hits set a ceiling and are not subtracted from the rating. One hit caps it at 2, so three stars
// become two but two stay two; five hits give 3 - 5 = -2, which is raised to a cap of 1. A rating
// of 0 or -1 comes back unchanged.
int ParkingDestination::StarsAfterHits(int stars, int hits) {
  if (stars < 0 || hits <= 0) return stars;
  return std::min(stars, std::max(1, 3 - hits));
}

void ParkingDestination::StarBonus() {
  const std::string key = PrefKeys::LevelStars(levelKey(PrefKeys::LevelID));
  const int byClock = StarsAfterHits(StarsForClock(minutes, seconds), hits);
  if (GameState::Mode() == PlayMode::TimeChallenge) {
    // A timed run has no star key of its own, and its clock holds the time left: the career
    // rating stays as it is. The panel rates the time used; the bonuses keep paying what the
    // clock reading has always paid.
    const float used = std::max((min1 * 60 + sec1) - (minutes * 60 + seconds), 0.0f);
    timedRunStars_ = StarsAfterHits(StarsForTimeUsed(used), hits);
    // When the clock reading has no rating, the saved career rating of this level index decides
    // the bonus instead.
    timedPaidStars_ = byClock >= 0 ? byClock : PlayerPrefs::GetInt(key);
    return;
  }
  // A reading without a rating leaves the earlier saved value in place.
  if (byClock >= 0) PlayerPrefs::SetInt(key, byClock);
}

// The rating the bonus money is based on, which in a timed run may differ from the stars on show.
// It needs StarBonus to have run first: until then timedPaidStars_ is -1 and the saved career
// rating is returned.
int ParkingDestination::paidRating(int n) const {
  if (GameState::Mode() == PlayMode::TimeChallenge && timedPaidStars_ >= 0) return timedPaidStars_;
  return PlayerPrefs::GetInt(PrefKeys::LevelStars(n));
}

// Builds on the bonusCash that showBonus set, and adds to it in place, so a second call would
// count the bonuses twice. For level index 4 with three stars at 0:45 in career, 5000 + 10 + 10 +
// 50 makes 5070.
void ParkingDestination::LevelComptBonus() {
  const int n = levelKey(PrefKeys::LevelID);
  // The best-time keys belong to the career clock, which counts up.
  if (GameState::Mode() != PlayMode::TimeChallenge) GameState::RecordBestTime(n, minutes, seconds);

  if (paidRating(n) > 1) bonusCash += 10;
  if (withinAMinute(minutes, seconds)) bonusCash += 10;
  // Index 9 is the last to add 50 and 14 the last to add 75; from 20 on there is no level bonus.
  if (n < 10) bonusCash += 50;
  else if (n < 15) bonusCash += 75;
  else if (n < 20) bonusCash += 100;

  PlayerPrefs::SetInt(PrefKeys::Tcoins, PlayerPrefs::GetInt(PrefKeys::Tcoins) + bonusCash);
}

// Only displays what the two handlers before it worked out; it pays and saves nothing. The stars
// follow the rating on show, while the money lines follow the paid rating.
void ParkingDestination::showLevelComptAchievment() {
  const int n = levelKey(PrefKeys::LevelID);
  const int rating = paidRating(n);
  const bool timed = GameState::Mode() == PlayMode::TimeChallenge && timedRunStars_ >= 0;
  const int shown = timed ? timedRunStars_ : rating;
  // A list shorter than expected yields an empty handle, which setActive ignores, so no index can
  // run past the end.
  auto star = [this](size_t i) { return i < stars.size() ? stars[i] : ObjectRef(); };
  switch (shown) {
    case 3: setActive(star(0), true); break;
    case 2: setActive(star(1), true); break;
    case 1: setActive(star(2), true); break;
    case 0: setActive(star(3), false); break;
    default: break;
  }
  // What the hits cost, beside the stars: the rating alone would not say why a quick park got two.
  if (engine::Text* note = hitsNote.get()) {
    // The rating the same clock would have earned without hits. A timed run that used 50 seconds
    // with two hits has 3 here and 1 on show, so the note reports two stars lost. If either rating
    // is -1, the loss is given as 0.
    const int clean = timed ? StarsForTimeUsed(std::max((min1 * 60 + sec1) - (minutes * 60 + seconds), 0.0f))
                            : StarsForClock(minutes, seconds);
    const int lost = clean >= 0 && shown >= 0 ? clean - shown : 0;
    note->setText(hits > 0 ? ChineseLocalization::FormatHitsCost(hits, std::max(lost, 0)) : "");
    note->gameObject().setActive(hits > 0);
  }
  auto line = [this](size_t i) { return i < levcp.size() ? levcp[i] : TextRef(); };
  setText(line(0), GameFormat::Cash(rating > 1 ? 10 : 0));
  setText(line(1), GameFormat::Cash(rating == 3 ? 10 : 0));
  // From index 20 on this line keeps whatever text it already had.
  if (n < 10) setText(line(2), GameFormat::Cash(50));
  else if (n < 15) setText(line(2), GameFormat::Cash(75));
  else if (n < 20) setText(line(2), GameFormat::Cash(100));
  // Includes the bonuses only because LevelComptBonus has already added them to bonusCash.
  setText(line(3), GameFormat::Cash(bonusCash));
}
