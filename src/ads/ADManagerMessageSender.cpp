/*
 * Parks each request in a map under a fresh ticket, sends only that number, and erases the entry
 * once the send returns. TakeParked therefore has to run inside the send; a ticket kept for later
 * finds nothing.
 */
#include "ads/ADManagerMessageSender.h"
#include "platform/engine.h"

#include <map>

namespace {

std::map<int, ADManagerMessageSender::ADParam>& parked() {
  static std::map<int, ADManagerMessageSender::ADParam> park;
  return park;
}
int gNextTicket = 1;

}  // namespace

void ADManagerMessageSender::ShowAD(ADName adName, ADCallBack callBack, ADCallBack closeCallBack, bool restrictAD) {
  const int ticket = gNextTicket++;
  parked()[ticket] = ADParam{restrictAD, adName, std::move(callBack), std::move(closeCallBack)};
  engine::GameObject* target = engine::world::currentOrNull() ? engine::world::findByName("ADManager", false) : nullptr;
  if (target)
    target->sendMessage("ShowAD_Receiver", ticket);
  // Does nothing when the receiver took the request, since TakeParked has already erased it.
  parked().erase(ticket);
}

std::optional<ADManagerMessageSender::ADParam> ADManagerMessageSender::TakeParked(int ticket) {
  auto it = parked().find(ticket);
  if (it == parked().end()) return std::nullopt;
  ADParam out = std::move(it->second);
  parked().erase(it);
  return out;
}
