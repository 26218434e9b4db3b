#include "level/CollisionItem.h"

#include "level/ParkingDestination.h"
#include "localization/ChineseLocalization.h"
#include "platform/core/reflect_json.h"
#include "platform/engine.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"

void CollisionItem::reflect(engine::Reflector<CollisionItem>& r) {
  r.field("triggerManager", &CollisionItem::triggerManager).field("CanCollid", &CollisionItem::CanCollid);
}

void CollisionItem::onCreate() { startRoutine(findGoal()); }

engine::Routine CollisionItem::findGoal() {
  co_await engine::seconds(2);
  if (engine::GameObject* manager = gameObject().engine().findWithTag("Manager"))
    triggerManager = manager->getComponent<ParkingDestination>();
}

engine::Routine CollisionItem::CanCollids() {
  co_await engine::seconds(3);
  CanCollid = false;
}

void CollisionItem::onCollisionEnter(const engine::Collision& collision) {
  if (CanCollid || !collision.gameObject().compareTag("Player")) return;
  ParkingDestination* goal = triggerManager.get();
  if (goal) goal->CollisionCount -= 1;
  CanCollid = true;
  startRoutine(CanCollids());
  if (!goal) return;

  auto label = [goal](int count) {
    if (engine::Text* t = goal->CollistionCountText.get()) t->setText(ChineseLocalization::FormatCollision(count));
  };
  label(goal->CollisionCount);
  if (goal->CollisionCount >= 0) return;

  // Past the allowance: the level is lost and can no longer be completed.
  if (engine::GameObject* panel = goal->FailedMenu.get()) panel->setActive(true);
  if (engine::GameObject* controls = goal->Controller.get()) controls->setActive(false);
  if (engine::GameObject* player = gameObject().engine().findWithTag("Player"))
    if (auto* body = player->getComponent<engine::Rigidbody>()) body->setKinematic(true);
  goal->CollisionCount = 0;
  label(0);
  engine::destroy(*goal);
}
