#pragma once
// ADManager: the one way the game asks for an advert.
//
//   ADManager::ShowAD(ADName::BuyFuelVideo, [] { refuel(); }, {}, false);
//
// The rule object (ADCensor) decides first; an allowed request stores its callbacks under the
// placement, silences the game (every audio listener off) and calls the host activity's method
// named after the placement. The host answers with named messages to the scene object
// "ADManager": Video_CallBack (the reward was earned: run the completion callback once),
// VideoClose_CallBack (any advert closed: sound back on, run the close callback), GamePause and
// GameResume (the host covered the game: stop and restore game time), OnBackBtn_Press.
//
// Warts kept on purpose, because callers are written against them:
// - Only a request that carries a completion callback changes `currentAD`; a close callback
//   passed alone is dropped. Every answer is matched to `currentAD`, so of two rewarded
//   requests before any answer only the second is rewarded.
// - The sound comes back only with VideoClose_CallBack; a failed host call leaves it off.
// - The dispatcher's first frame empties both callback tables, so a callback registered by the
//   very request that created the dispatcher is lost.
//
// All state is shared by the class. The class is "first used" at its first static call or
// construction: then the rule object is made (block time 2024-12-19 19:00 Beijing time, device
// clock, region rule only), which overwrites ADCensor's shared configuration.
//
// Callbacks run later, from a host message: a callback that touches a scene object should
// hold an engine::Handle to it and check it, since the scene may have changed meanwhile.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ads/ADName.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class ADCensor;

using ADCallBack = std::function<void()>;
using ADCallBackTable = std::map<ADName, ADCallBack>;

class ADManager : public engine::Behaviour {
  SPOTON_COMPONENT(ADManager, engine::Behaviour)

 public:
  ADManager();

  static void ShowAD(ADName adName, ADCallBack callBack = {}, ADCallBack closeCallBack = {}, bool restrictAD = false);
  static void SetCallBack(ADName adName, ADCallBack callBack, ADCallBack closeCallBack);
  static void InitCallBacks();
  static ADCallBackTable& CallBackDictionary();
  static ADCallBackTable& CloseCallBackDictionary();
  static ADManager& CreateInstance();
  static ADManager& Instance();
  static ADName CurrentAD();

  // ---- host messages (the argument, when one comes, is ignored) -----------------------------
  void Video_CallBack();
  void VideoClose_CallBack();
  void GamePause();
  void GameResume();
  void OnBackBtn_Press();
  // ADManagerMessageSender's delivery: the number of a parked request.
  void ShowAD_Receiver(int ticket);

  void onCreate() override;
  void onStart() override;

  // ---- shared state ------------------------------------------------------------------------
  static engine::Handle<ADManager> instance;
  static std::unique_ptr<ADCensor> censor;
  static ADName currentAD;
  static std::optional<ADCallBackTable> callBackDictionary;
  static std::optional<ADCallBackTable> closeCallBackDictionary;
  static ADCallBack backBtnPressAction;
  static float timeScaleWhenLeave;
  // Set by GamePause, cleared by GameResume: a second pause from the host before the resume
  // must not store the paused time scale (0) as the one to come back to.
  static bool pausedByHost;

  // The class as if never used (tests, a restarted game): no rule object, empty tables.
  static void resetSharedState();

 private:
  static void FirstUse();
};
