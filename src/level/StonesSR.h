#pragma once
// StonesSR: a loose stone. The first hit by the player's vehicle turns it into a free physical
// body: a stone tagged "stone" gets a rigid body of its own, any other (a stone in a pile)
// gives one to its parent, so the pile moves as one. Later hits change nothing.
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class StonesSR : public engine::Behaviour {
  SPOTON_COMPONENT(StonesSR, engine::Behaviour)
 public:
  bool isAttached = false;  // the stone has been turned into a physical body

  void onCollisionEnter(const engine::Collision& collision) override;
};
