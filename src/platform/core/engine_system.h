#pragma once
// The base of the platform parts the engine owns (physics, rendering, audio, ...). Kept apart
// from engine.h so that a part's header does not pull in the whole engine.
namespace engine {

// A platform part that joins the frame at fixed points (see the loop comment in engine.cpp).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void beginFrame() {}                // step 1: poll input
  virtual void fixedStep(float stepSeconds) { (void)stepSeconds; }  // step 2, per 20 ms of scaled time
  virtual void lateFrame() {}                 // step 5: tweens, layout, web pump
  virtual void render() {}                    // step 6
  virtual void endFrame() {}                  // step 7: preferences flush
  virtual void sceneUnloading(int buildIndex) { (void)buildIndex; }
  // After the unloading scene's objects are destroyed, before the next scene is built.
  virtual void sceneObjectsUnloaded(int buildIndex) { (void)buildIndex; }
  virtual void sceneLoaded(int buildIndex) { (void)buildIndex; }
  // Lower runs first within a step.
  virtual int order() const { return 0; }
};

}  // namespace engine
