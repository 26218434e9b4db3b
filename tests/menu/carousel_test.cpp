// The vehicle carousel and the garage camera.
#include <gtest/gtest.h>

#include "menu/CarSelect.h"
#include "menu/GarageCamera.h"
#include "menu_fixture.h"
#include "platform/core/world_create.h"
#include "platform/input/input_system.h"
#include "platform/ui/ui_tween.h"
#include "state/PrefKeys.h"

namespace menutest {
namespace {

using engine::GameObject;

// Drives CarSelect and GarageCamera through their public calls and checks the results in saved
// preferences, active flags, label texts and positions. One fixture builds a carousel of three
// models whose templates tag each created object "Player", which is how a test finds the model on
// show. The other gives a camera three spots to move between. Preferences that the first frame
// must read are written before the first steps() call, while replaced models and camera moves are
// checked after more frames have run.
class CarouselTest : public MenuTest {
 protected:
  CarouselTest() {
    // The lambda keeps a copy of the pointer, not a reference to the loop variable. It points at a
    // string literal, so it stays valid when the template is used after the constructor has
    // returned.
    for (const char* name : {"ModelA", "ModelB", "ModelC"})
      engine::world::registerTemplate(name, [name](engine::Engine& e) -> GameObject& {
        GameObject& o = engine::world::createObject(e, name);
        o.setTag("Player");
        return o;
      });
    GameObject& root = engine::GameObject::create("Carousel");
    carousel = &root.addComponent<CarSelect>();
    carousel->cars = {"ModelA", "ModelB", "ModelC"};
    // Prices run parallel to cars by index: ModelB costs 500 and ModelC 1000.
    carousel->Values = {0, 500, 1000};
    GameObject& point = engine::GameObject::create("Point");
    // Each coordinate differs and the turn is not zero, so a model left at its default pose fails
    // the first-frame test.
    point.transform().setPosition({1, 2, 3});
    point.transform().setEulerAngles({0, 90, 0});
    carousel->point = &point;
    carousel->Lock = &engine::GameObject::create("Lock", &root);
    carousel->Buy = &engine::GameObject::create("Buy", &root);
    carousel->Select = &engine::GameObject::create("Select", &root);
    carousel->Shop = &engine::GameObject::create("Shop", &root);
    // Hidden at the start, so that finding it active later proves BuyCar opened it.
    carousel->Shop->setActive(false);
    carousel->TotalScore = &engine::GameObject::create("Score", &root).addComponent<engine::Text>();
    carousel->CarValue = &engine::GameObject::create("Value", &root).addComponent<engine::Text>();
    carousel->CarSelectObj = &root;
    carousel->LevelPgObj = &engine::GameObject::create("LevelPage");
    carousel->LevelPgObj->setActive(false);
    // One power display per model, in the same order as cars; the tests expect only the one at the
    // current index to be active.
    for (int i = 0; i < 3; ++i) {
      GameObject& power = engine::GameObject::create("Power" + std::to_string(i), &root);
      carousel->powerAnim.emplace_back(&power.addComponent<engine::UiTween>());
    }
  }
  GameObject* shownModel() { return engine::world::findWithTag("Player"); }
  bool on(const engine::Handle<GameObject>& o) { return o->activeSelf(); }
  CarSelect* carousel = nullptr;
};

TEST_F(CarouselTest, TheFirstFrameShowsTheChosenModelAtThePointWithItsPrice) {
  // Written before the first frame, because the carousel's score label must already show it after
  // that frame.
  setPrefInt(PrefKeys::Coins, 300);
  steps(1);
  EXPECT_EQ(prefInt(PrefKeys::FirstRun), 3);
  // The first model is unlocked without a purchase. The value 3 is the same one BuyCar stores for
  // a model it has sold.
  EXPECT_EQ(prefInt(PrefKeys::CarUnlocked(0)), 3);
  ASSERT_NE(shownModel(), nullptr);
  EXPECT_EQ(shownModel()->name(), "ModelA");
  EXPECT_NEAR(shownModel()->transform().position().z, 3, 1e-5);
  EXPECT_NEAR(shownModel()->transform().eulerAngles().y, 90, 1e-3);
  EXPECT_EQ(carousel->TotalScore->text(), "300");
  EXPECT_EQ(carousel->CarValue->text(), "0");
  EXPECT_FALSE(on(carousel->Lock));
  EXPECT_FALSE(on(carousel->Buy));
}

TEST_F(CarouselTest, MovingOnReplacesTheModelAndShowsItsLockPriceAndPower) {
  steps(1);
  carousel->NextCar();
  steps(1);
  EXPECT_EQ(carousel->CurrentIndex(), 1);
  EXPECT_EQ(prefInt(PrefKeys::CarID), 1);
  ASSERT_EQ(engine::world::findAllWithTag("Player").size(), 1u) << "the model shown before is gone";
  EXPECT_EQ(shownModel()->name(), "ModelB");
  EXPECT_TRUE(on(carousel->Lock));
  EXPECT_TRUE(on(carousel->Buy));
  EXPECT_FALSE(on(carousel->Select));
  EXPECT_EQ(carousel->CarValue->text(), "500");
  EXPECT_FALSE(carousel->powerAnim[0]->gameObject().activeSelf());
  EXPECT_TRUE(carousel->powerAnim[1]->gameObject().activeSelf());

  carousel->NextCar();
  steps(1);
  // The name stays "ModelC" at the end of the list, so only the id can tell a fresh copy from the
  // old object.
  const uint64_t last = shownModel()->id();
  carousel->NextCar();  // on the last model: the same model again, as a fresh copy
  steps(1);
  EXPECT_EQ(carousel->CurrentIndex(), 2);
  EXPECT_EQ(shownModel()->name(), "ModelC");
  EXPECT_NE(shownModel()->id(), last);

  // Two more steps back than needed: from 2 the index goes 1, 0 and then has to stay at 0 instead
  // of turning negative or wrapping to the last model.
  for (int i = 0; i < 4; ++i) carousel->PrevCar();
  steps(1);
  EXPECT_EQ(carousel->CurrentIndex(), 0);
  EXPECT_EQ(engine::world::findAllWithTag("Player").size(), 1u);
}

TEST_F(CarouselTest, BuyingSpendsTheCarouselsOwnWalletOrOpensItsShop) {
  setPrefInt(PrefKeys::Coins, 400);
  // Enough to pay for any model, so a purchase charged to this wallet would succeed where it must
  // fail and would show in the final balance.
  setPrefInt(PrefKeys::Tcoins, 9999);
  steps(1);
  carousel->NextCar();
  carousel->SelectCar();
  EXPECT_FALSE(on(carousel->LevelPgObj)) << "a locked vehicle cannot be chosen";
  // 400 coins against a price of 500: the shop opens and the model stays locked.
  carousel->BuyCar();
  EXPECT_TRUE(on(carousel->Shop));
  EXPECT_EQ(prefInt(PrefKeys::CarUnlocked(1)), 0);
  // Changed directly in the preferences, so BuyCar has to read the balance anew. 600 covers the
  // price of 500 and leaves 100.
  setPrefInt(PrefKeys::Coins, 600);
  carousel->BuyCar();
  EXPECT_EQ(prefInt(PrefKeys::CarUnlocked(1)), 3);
  EXPECT_EQ(prefInt(PrefKeys::Coins), 100);
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 9999) << "the menu's cash is not touched";
  // No frame runs after the purchase, so BuyCar itself has to refresh the lock, the select button
  // and the score label.
  EXPECT_FALSE(on(carousel->Lock));
  EXPECT_TRUE(on(carousel->Select));
  EXPECT_EQ(carousel->TotalScore->text(), "100");
  carousel->SelectCar();
  EXPECT_EQ(prefInt(PrefKeys::CarID), 1);
  EXPECT_TRUE(on(carousel->LevelPgObj));
  EXPECT_FALSE(carousel->gameObject().activeSelf());
}

TEST_F(CarouselTest, AChosenVehicleTheCarouselLacksShowsTheFirstModel) {
  // The carousel has indices 0 to 2, so using 4 unchecked would read past the end of cars.
  setPrefInt(PrefKeys::CarID, 4);  // a garage extra
  steps(1);
  EXPECT_EQ(carousel->CurrentIndex(), 0);
  EXPECT_EQ(shownModel()->name(), "ModelA");
}

class GarageCameraTest : public MenuTest {
 protected:
  GarageCameraTest() {
    GameObject& cam = engine::GameObject::create("Camera");
    camera = &cam.addComponent<GarageCamera>();
    // The spots differ clearly in x (0, 6, -6), which lets one coordinate tell where the camera
    // stands.
    camera->camPosition = {{0, 2, -8}, {6, 3, -5}, {-6, 3, -5}};
    // At speed 2 a whole move takes half a second, or 25 frames of 0.02 s.
    camera->cameraMoveSpeed = 2;
    steps(1);
  }
  engine::Vec3 position() { return camera->transform().position(); }
  GarageCamera* camera = nullptr;
};

TEST_F(GarageCameraTest, NextTargetStepsRoundTheSpotsAndMovesThereOverTime) {
  camera->NextTarget();
  EXPECT_EQ(camera->TargetPosition(), 1);
  steps(10);  // the first step of the move is made at once, then ten frames: 0.22 s at speed 2
  // 11 steps of 0.02 s at speed 2 cover 0.44 of the way from x 0 to x 6, which is 2.64.
  EXPECT_NEAR(position().x, 6 * 0.44f, 1e-3);
  steps(20);
  EXPECT_NEAR(position().x, 6, 1e-4);
  // Called twice with no frame between: the index goes from 1 to 2 and back to 0, and the camera
  // must end at the last spot asked for.
  camera->NextTarget();
  camera->NextTarget();
  EXPECT_EQ(camera->TargetPosition(), 0) << "wraps after the last spot";
  steps(40);
  EXPECT_NEAR(position().z, -8, 1e-4);
}

TEST_F(GarageCameraTest, DeActivateTargetOnlyLeavesTheSecondSpot) {
  camera->NextTarget();
  camera->NextTarget();
  steps(40);
  // At index 2 the call changes nothing. Below, two steps lead from 2 over 0 to 1, and from there
  // the same call returns to 0.
  camera->DeActivateTarget();
  EXPECT_EQ(camera->TargetPosition(), 2);
  steps(40);
  EXPECT_NEAR(position().x, -6, 1e-4);
  camera->NextTarget();
  camera->NextTarget();
  camera->DeActivateTarget();
  EXPECT_EQ(camera->TargetPosition(), 0);
}

TEST_F(GarageCameraTest, WithATargetItLooksAtItAndTheKeyNMovesOn) {
  GameObject& target = engine::GameObject::create("Target");
  target.transform().setPosition({0, 0, 10});
  camera->SetTarget(&target);
  // The key press waits in the queue until the next frame handles it, so the index is checked
  // after a step.
  engine::world::system<engine::InputSystem>().queueKey("N", true);
  steps(1);
  EXPECT_EQ(camera->TargetPosition(), 1);
  // The shorter way from 350 to 10 is +20 degrees, so half of it gives 360. The result is not
  // wrapped into 0 to 360, as the -10 below also shows.
  EXPECT_FLOAT_EQ(GarageCamera::LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(GarageCamera::LerpAngle(10, 350, 0.5f), 0);
  EXPECT_FLOAT_EQ(GarageCamera::LerpAngle(10, 350, 2), -10) << "the fraction is clamped to 1";
}

}  // namespace
}  // namespace menutest
