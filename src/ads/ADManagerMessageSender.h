#pragma once
// ADManagerMessageSender: an advert request for code that cannot reach ADManager directly. The
// request is packed into an ADParam and delivered as the named message "ShowAD_Receiver" to the
// scene object "ADManager", which unpacks it and runs ADManager::ShowAD. Nothing in this game
// uses this path; it is kept for code that will.
//
// A named message carries one plain value at most, so the packed request is parked here and
// the message carries its number; ADManager takes it out again. Delivery is immediate, like a
// direct message send. With no active "ADManager" object (or nobody answering), the parked
// request is dropped at once: nothing is shown and nothing leaks.
#include <optional>

#include "ads/ADManager.h"

class ADManagerMessageSender {
 public:
  struct ADParam {
    bool restrictAD = false;
    ADName adName = ADName::None;
    ADCallBack callBack;
    ADCallBack closeCallBack;
  };

  static void ShowAD(ADName adName, ADCallBack callBack = {}, ADCallBack closeCallBack = {}, bool restrictAD = false);

  // The parked request of that number, removed from the park; nothing for an unknown number.
  static std::optional<ADParam> TakeParked(int ticket);
};
