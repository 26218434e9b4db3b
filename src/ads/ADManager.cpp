/*
 * Turns an advert request into a host call and routes the host's later answers back to the stored
 * callbacks. ShowAD asks the censor, makes the scene object if there is none, files the callbacks
 * under currentAD and calls the host; Video_CallBack and VideoClose_CallBack later look up that
 * same key, each in its own table. GamePause and GameResume work apart from this and save and
 * restore the time scale. The state is static, and the request and table methods run FirstUse
 * first so that the censor exists before it is asked.
 */
#include "ads/ADManager.h"

#include <charconv>

#include "ads/ADCensor.h"
#include "ads/ADManagerMessageSender.h"
#include "pages/GameSound.h"
#include "platform/compat.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/host/host_bridge.h"

namespace {

bool gClassUsed = false;

// The short default text of a float: 1, 0.5, 0.25 (the shortest text that reads back the same).
std::string floatText(float v) {
  char buf[32];
  auto r = engine::compat::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the text has to end at r.ptr.
  return std::string(buf, r.ptr);
}

// One empty entry for each placement from 0 to 13; this relies on the enumerators running without
// gaps up to kADNameCount.
ADCallBackTable emptyTable() {
  ADCallBackTable t;
  for (int i = 0; i < kADNameCount; ++i) t[static_cast<ADName>(i)] = {};
  return t;
}

// Lists the placements whose entry holds a callback, in enumerator order because the map is sorted
// by key. A table that has not been made yet gives an empty array.
engine::Json registeredNames(const std::optional<ADCallBackTable>& table) {
  engine::Json out = engine::Json::array();
  if (table)
    for (const auto& [name, cb] : *table)
      if (cb) out.push_back(std::string(ADNameText(name)));
  return out;
}

}  // namespace

engine::Handle<ADManager> ADManager::instance;
std::unique_ptr<ADCensor> ADManager::censor;
ADName ADManager::currentAD = ADName::None;
std::optional<ADCallBackTable> ADManager::callBackDictionary;
std::optional<ADCallBackTable> ADManager::closeCallBackDictionary;
ADCallBack ADManager::backBtnPressAction;
float ADManager::timeScaleWhenLeave = 1;
bool ADManager::pausedByHost = false;

void ADManager::reflect(engine::Reflector<ADManager>& r) {
  r.staticField("instance", &instance)
      .staticField("currentAD", [] { return static_cast<int>(currentAD); })
      .staticField("currentADName", [] { return std::string(ADNameText(currentAD)); })
      .staticField("callBackDictionary", [] { return registeredNames(callBackDictionary); })
      .staticField("closeCallBackDictionary", [] { return registeredNames(closeCallBackDictionary); })
      .staticField("backBtnPressAction", [] { return static_cast<bool>(backBtnPressAction); })
      .staticField("timeScaleWhenLeave", &timeScaleWhenLeave)
      .staticField("pausedByHost", &pausedByHost)
      .handler("Video_CallBack", &ADManager::Video_CallBack)
      .handler("VideoClose_CallBack", &ADManager::VideoClose_CallBack)
      .handler("GamePause", &ADManager::GamePause)
      .handler("GameResume", &ADManager::GameResume)
      .handler("OnBackBtn_Press", &ADManager::OnBackBtn_Press)
      .handler("ShowAD_Receiver", &ADManager::ShowAD_Receiver);
}

void ADManager::FirstUse() {
  if (gClassUsed) return;
  // Set before the rest runs, so a nested call returns at once.
  gClassUsed = true;
  timeScaleWhenLeave = 1;
  censor = std::make_unique<ADCensor>(1734606000, false, BlackADType::Area);  // 2024-12-19 19:00 Beijing time
}

// The next static call or construction builds the rule object again. Only the handle is dropped
// here; the scene object itself is not destroyed.
void ADManager::resetSharedState() {
  gClassUsed = false;
  instance.reset();
  censor.reset();
  currentAD = ADName::None;
  callBackDictionary.reset();
  closeCallBackDictionary.reset();
  backBtnPressAction = {};
  timeScaleWhenLeave = 1;
  pausedByHost = false;
}

ADManager::ADManager() { FirstUse(); }

// ---- requests --------------------------------------------------------------------------------

void ADManager::ShowAD(ADName adName, ADCallBack callBack, ADCallBack closeCallBack, bool restrictAD) {
  FirstUse();
  // Always asked, also for None: the check is what starts the rules' data requests.
  const bool allowed = censor->CanShowCustom(restrictAD);
  if (adName == ADName::None || !allowed) return;
  // Has to come before the callbacks are filed, because CreateInstance empties both tables.
  if (!instance) CreateInstance();
  if (callBack) {
    currentAD = adName;
    SetCallBack(adName, std::move(callBack), std::move(closeCallBack));
  }
  // Sound goes off before the host call; in the other order, a close answer delivered during that
  // call would turn it on and this line would then mute it again.
  GameSound::SetAudioListenersEnabled(false);
  engine::HostBridge::callHost(std::string(ADNameText(adName)));
}

void ADManager::SetCallBack(ADName adName, ADCallBack callBack, ADCallBack closeCallBack) {
  FirstUse();
  engine::Log::info("设置视频回调" + std::string(ADNameText(adName)));
  // Both entries are replaced, so an empty close callback also removes one left by an earlier
  // request for the same placement.
  CallBackDictionary()[adName] = std::move(callBack);
  CloseCallBackDictionary()[adName] = std::move(closeCallBack);
}

void ADManager::InitCallBacks() {
  FirstUse();
  callBackDictionary = emptyTable();
  closeCallBackDictionary = emptyTable();
}

// Makes the tables on demand, so a host message that arrives before any request finds an empty
// entry.
ADCallBackTable& ADManager::CallBackDictionary() {
  FirstUse();
  if (!callBackDictionary) InitCallBacks();
  return *callBackDictionary;
}

ADCallBackTable& ADManager::CloseCallBackDictionary() {
  FirstUse();
  if (!closeCallBackDictionary) InitCallBacks();
  return *closeCallBackDictionary;
}

ADManager& ADManager::CreateInstance() {
  FirstUse();
  engine::GameObject& o = engine::GameObject::create("ADManager");
  ADManager& m = o.addComponent<ADManager>();
  instance = &m;
  InitCallBacks();
  return m;
}

ADManager& ADManager::Instance() {
  FirstUse();
  if (ADManager* m = instance.get()) return *m;
  // A component found here is returned without being stored, which is left to its own onCreate.
  // One already marked for removal is passed over and a new one is made.
  if (ADManager* found = engine::world::findObjectOfType<ADManager>())
    if (!found->gameObject().isDestroyPending()) return *found;
  return CreateInstance();
}

ADName ADManager::CurrentAD() {
  FirstUse();
  return currentAD;
}

// ---- host messages ---------------------------------------------------------------------------

void ADManager::Video_CallBack() {
  ADCallBack& entry = CallBackDictionary()[currentAD];
  if (!entry) return;
  // Taken out before it runs, so a callback that requests the next video keeps that one's entry.
  ADCallBack run = std::move(entry);
  // A moved-from std::function has an unspecified value, so this clearing is what makes a repeated
  // message find nothing to run. The entry is not touched after run(), since the callback may
  // refill the tables.
  entry = {};
  run();
  engine::Log::info("视频广告回调");
}

void ADManager::VideoClose_CallBack() {
  // Comes before the early return, so the sound is restored for adverts without a close callback
  // too. The completion entry is left alone, so a Video_CallBack arriving after the close still
  // runs.
  GameSound::SetAudioListenersEnabled(true);
  ADCallBack& entry = CloseCallBackDictionary()[currentAD];
  if (!entry) return;
  ADCallBack run = std::move(entry);
  entry = {};
  run();
  engine::Log::info("关闭视频广告");
}

void ADManager::GamePause() {
  if (pausedByHost) {
    engine::Log::info("游戏已暂停,保留离开时时间流速:" + floatText(timeScaleWhenLeave));
    engine::Time::setTimeScale(0);
    return;
  }
  pausedByHost = true;
  // With the game at 0.5, the first pause stores 0.5 and sets 0, a repeated pause keeps the 0.5,
  // and the resume goes back to 0.5.
  timeScaleWhenLeave = engine::Time::timeScale();
  engine::Log::info("游戏暂停,离开时时间流速:" + floatText(timeScaleWhenLeave));
  engine::Time::setTimeScale(0);
}

void ADManager::GameResume() {
  pausedByHost = false;
  const float now = engine::Time::timeScale();
  // A scale other than 0 was set after the pause, and that newer choice wins: left at 0.5 and set
  // to 1 by a callback, the game stays at 1.
  if (now != 0) {
    engine::Log::info("游戏时速在视频回调中被修改,不回归调用视频时时速,当前时速:" + floatText(now));
    return;
  }
  engine::Log::info("游戏继续，回归时间流速" + floatText(timeScaleWhenLeave));
  engine::Time::setTimeScale(timeScaleWhenLeave);
}

void ADManager::OnBackBtn_Press() {
  // Not cleared after running, unlike the video callbacks, so each press runs it again.
  if (backBtnPressAction) backBtnPressAction();
}

void ADManager::ShowAD_Receiver(int ticket) {
  if (auto param = ADManagerMessageSender::TakeParked(ticket))
    ShowAD(param->adName, std::move(param->callBack), std::move(param->closeCallBack), param->restrictAD);
}

// ---- life-cycle ------------------------------------------------------------------------------

void ADManager::onCreate() {
  // The comparison with this lets through a component that CreateInstance has already registered.
  if (ADManager* other = instance.get(); other && other != this) {
    engine::destroy(gameObject());
    return;
  }
  instance = this;
}

void ADManager::onStart() {
  // A duplicate waits for its end-of-frame removal and must not touch the shared tables.
  if (instance.get() != this || gameObject().isDestroyPending()) return;
  InitCallBacks();
  engine::Log::info("广告管理器初始化");
  engine::keepAcrossLoads(gameObject());
}
