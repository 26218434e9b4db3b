#pragma once
// CoachingPanel: the coaching line on the complete and failed panels (see Coaching.h). When a
// panel opens and the run's recording is finished, the solver plans the level from its start
// (planning only: a fraction of a second) and the line names the largest mistake.
//
// CoachingHits, on each vehicle, notes the obstacles the vehicle strikes and where on its
// body; the panel reads them. Kept in one file pair: the log exists only for the panel.
#include <vector>

#include "assists/Coaching.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace engine {
class Text;
struct Collision;
}  // namespace engine
class ReplayRecorder;

class CoachingHits : public engine::Behaviour {
  SPOTON_COMPONENT(CoachingHits, engine::Behaviour)
 public:
  std::vector<coaching::Hit> hits;
  void onCollisionEnter(const engine::Collision& collision) override;
};

class CoachingPanel : public engine::Behaviour {
  SPOTON_COMPONENT(CoachingPanel, engine::Behaviour)
 public:
  engine::Handle<engine::GameObject> completePanel, failedPanel;
  engine::Handle<ReplayRecorder> recorder;
  engine::Handle<engine::Text> completeLine, failedLine;
  coaching::Advice advice;
  bool advised = false;

  void onUpdate() override;
};
