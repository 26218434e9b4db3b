// A small scene for exercising the automation protocol end to end: a button that counts its
// clicks into a label, a routine that ticks once a second of game time, and a box that falls
// through a trigger onto the ground.
#include "platform/core/engine.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "scenes/game_registry.h"

namespace {

// Sits on the gate, so trigger events of the gate's collider arrive here, while button clicks come
// in through the handler registered in reflect().
class TestSceneProbe : public engine::Behaviour {
  SPOTON_COMPONENT(TestSceneProbe, engine::Behaviour)
 public:
  engine::Handle<engine::Text> label;
  int clicks = 0;
  int ticks = 0;
  int triggerEnters = 0;
  std::string lastTriggerTag;

  void OnButton() {
    ++clicks;
    // The count goes up before this check, so a click still registers in `clicks` when the label
    // handle is empty.
    if (label) label->setText("Clicks: " + std::to_string(clicks));
  }
  void onStart() override { startRoutine(tick()); }
  void onTriggerEnter(engine::Collider& other) override {
    ++triggerEnters;
    lastTriggerTag = other.gameObject().tag();
  }

 private:
  engine::Routine tick() {
    for (;;) {
      // The wait comes before the increment, so `ticks` stays 0 for the first second and reads 3
      // after 3.5 seconds of game time.
      co_await engine::seconds(1.0);
      ++ticks;
    }
  }
};

void TestSceneProbe::reflect(engine::Reflector<TestSceneProbe>& r) {
  r.field("clicks", &TestSceneProbe::clicks)
      .field("ticks", &TestSceneProbe::ticks)
      .field("triggerEnters", &TestSceneProbe::triggerEnters)
      .field("lastTriggerTag", &TestSceneProbe::lastTriggerTag)
      .field("label", &TestSceneProbe::label);
  // bindClick in buildTestScene looks this handler up by the same string; rename both together.
  r.handler("OnButton", &TestSceneProbe::OnButton);
}

void buildTestScene(engine::Engine& e) {
  using namespace engine;
  GameObject& canvas = world::createObject(e, "Canvas");
  canvas.addComponent<RectTransform>();
  canvas.addComponent<Canvas>();
  GameObject& panel = world::createObject(e, "Panel", &canvas);
  panel.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 0}, {600, 400});
  panel.addComponent<Image>();

  GameObject& labelObj = world::createObject(e, "Label", &panel);
  labelObj.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, -120}, {500, 60});
  Text& label = labelObj.addComponent<Text>();
  // Matches the text OnButton writes, so the label reads the same way before the first click.
  label.setText("Clicks: 0");

  GameObject& buttonObj = world::createObject(e, "Button", &panel);
  buttonObj.addComponent<RectTransform>().place({0.5f, 0.5f}, {0, 60}, {240, 80});
  buttonObj.addComponent<Image>();
  Button& button = buttonObj.addComponent<Button>();

  GameObject& ground = world::createObject(e, "Ground");
  // Half the box's height of 1 below zero, which puts the ground's top face at y = 0.
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<BoxCollider>().setSize({40, 1, 40});

  GameObject& gate = world::createObject(e, "Gate");
  gate.transform().setPosition({0, 2, 0});
  BoxCollider& gateBox = gate.addComponent<BoxCollider>();
  gateBox.setSize({4, 1, 4});
  // As a trigger the gate reports the crate without stopping it.
  gateBox.setTrigger(true);
  TestSceneProbe& probe = gate.addComponent<TestSceneProbe>();
  probe.label = &label;
  bindClick(button, probe, "OnButton");

  GameObject& crate = world::createObject(e, "Crate");
  // This tag is what ends up in the probe's `lastTriggerTag`.
  crate.setTag("Player");
  // The crate's underside starts at 4.5, clear of the gate, which spans 1.5 to 2.5, so the entry
  // happens during the fall. At rest its top is at about 1, below the gate again.
  crate.transform().setPosition({0, 5, 0});
  crate.addComponent<BoxCollider>().setSize({1, 1, 1});
  crate.addComponent<Rigidbody>().setMass(10);
}

}  // namespace

void registerTestScene(engine::Engine& engine) {
  engine.scenes().registerScene(kTestSceneIndex, "ProtocolTest", buildTestScene);
}
