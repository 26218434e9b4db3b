#pragma once
// Why a level was lost, shown on the failure panel. Each way of losing a level names its cause
// when it opens the panel, so the player reads "时间到" or "车辆损坏" and not just a red cross.
#include <string_view>

namespace engine {
class GameObject;
}
class ParkingDestination;

enum class FailCause { TimeUp, VehicleDamaged, FellIntoWater, TooManyCollisions, MissedStopLine, RolledBack };

namespace FailReason {

// The caption's English key, as the HUD writes it before translation ("TIME UP").
std::string_view Key(FailCause cause);

// The name of the caption's object on the failure panel.
inline constexpr std::string_view kCaptionName = "FailReason";

// Writes the cause's translated caption on `failedPanel` (if it has one) and opens the panel.
void Show(engine::GameObject* failedPanel, FailCause cause);

// Loses the level at once: the failure panel with the cause, no controls, the vehicle held
// where it stands, and the goal gone (it can no longer be completed).
void LoseLevel(ParkingDestination& goal, FailCause cause);

}  // namespace FailReason
