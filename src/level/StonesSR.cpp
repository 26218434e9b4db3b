#include "level/StonesSR.h"

#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"

void StonesSR::reflect(engine::Reflector<StonesSR>& r) { r.field("isAttached", &StonesSR::isAttached); }

void StonesSR::onCollisionEnter(const engine::Collision& collision) {
  if (isAttached || !collision.gameObject().compareTag("Player")) return;
  engine::GameObject* body = gameObject().compareTag("stone") ? &gameObject() : gameObject().parent();
  // An object carries one rigid body: the second stone of a pile finds its parent's already.
  if (body && !body->getComponent<engine::Rigidbody>()) body->addComponent<engine::Rigidbody>();
  isAttached = true;
}
