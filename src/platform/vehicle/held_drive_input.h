#pragma once
// The input the automation `drive` command holds: one per engine, kept until the next `drive`
// (a new scene's vehicle picks it up too). Each `drive` counts as a use of the automation
// device, so it takes the vehicle over from whatever device drove it before.
#include <cstdint>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/vehicle/drive_input.h"

namespace engine {

class HeldDriveInput final : public EngineSystem {
 public:
  explicit HeldDriveInput(Engine& engine) { (void)engine; }

  void hold(const DriveInput& input) {
    input_ = input.clamped();
    input_.brakeReverses = false;
    ++sequence_;
  }
  const DriveInput& input() const { return input_; }
  // Grows with every hold(); 0 before the first.
  uint64_t sequence() const { return sequence_; }

 private:
  DriveInput input_;
  uint64_t sequence_ = 0;
};

}  // namespace engine
