/*
 * Passes a behaviour's requests on to the engine reached through its object: enable changes go to
 * the engine itself, routines and delayed calls to its scheduler with the behaviour as owner. No
 * timing is done here, and these calls need owner_ to be set first. Type descriptions are built on
 * first use and then shared.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/core/scheduler.h"

namespace engine {

const TypeInfo& Component::staticType() {
  static const TypeInfo& info = TypeRegistry::instance().defineRaw("Component", nullptr);
  return info;
}
const TypeInfo& Component::typeInfo() const { return staticType(); }

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }

const TypeInfo& Behaviour::staticType() {
  // The lambda adds the field before the static is set, so staticType() never returns the type
  // without it.
  static const TypeInfo& info = [] () -> const TypeInfo& {
    TypeInfo& t = TypeRegistry::instance().defineRaw("Behaviour", &Component::staticType());
    Reflector<Behaviour> r(t);
    r.field("enabled", &Behaviour::enabled_);
    return t;
  }();
  return info;
}
const TypeInfo& Behaviour::typeInfo() const { return staticType(); }

void Behaviour::setEnabled(bool on) {
  // Setting the same value again ends here, so the engine hears only of real changes. The flag is
  // stored before that call, so isActiveAndEnabled() already uses the new value inside it.
  if (enabled_ == on) return;
  enabled_ = on;
  gameObject().engine().onEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

RoutineId Behaviour::startRoutine(Routine routine) {
  return gameObject().engine().scheduler().start(*this, std::move(routine));
}
// The id alone picks the routine; this behaviour is not passed along, as it is in
// stopAllRoutines().
void Behaviour::stopRoutine(RoutineId id) { gameObject().engine().scheduler().stop(id); }
void Behaviour::stopAllRoutines() { gameObject().engine().scheduler().stopOwnedBy(*this); }

void Behaviour::invoke(const std::string& method, float delaySeconds) {
  // The zero repeat interval is all that sets this apart from invokeRepeating().
  gameObject().engine().scheduler().invoke(*this, method, delaySeconds, 0);
}
void Behaviour::invokeRepeating(const std::string& method, float delaySeconds, float repeatSeconds) {
  gameObject().engine().scheduler().invoke(*this, method, delaySeconds, repeatSeconds);
}
void Behaviour::cancelInvoke() { gameObject().engine().scheduler().cancelInvoke(*this, {}); }
void Behaviour::cancelInvoke(std::string_view method) { gameObject().engine().scheduler().cancelInvoke(*this, method); }
bool Behaviour::isInvoking(std::string_view method) const {
  return gameObject().engine().scheduler().isInvoking(*this, method);
}

}  // namespace engine
