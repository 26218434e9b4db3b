#include "scenes/fuel_ui.h"

#include "economy/FuelSysFillView.h"
#include "economy/FuelSysMediator.h"
#include "economy/FuelSysMetorView.h"
#include "economy/FuelSysViewFragment.h"
#include "economy/RoundMetorPart.h"
#include "gameui/ui_kit.h"
#include "platform/core/engine.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/horizontal_layout_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tween.h"
#include "state/CommonToast.h"

using namespace gameui;

namespace {

constexpr engine::Vec2 kNodeSize{84, 84};

// A track node: a disc with its number and, when current, a marker above it.
engine::GameObject& buildFragment(engine::Engine& e, engine::GameObject* parent, const std::string& name) {
  engine::GameObject& o =
      parent ? widget(*parent, name, centredAt({0, 0}), kNodeSize) : engine::world::createObject(e, name);
  if (!parent) o.addComponent<engine::RectTransform>().place({0, 0}, {0, 0}, kNodeSize);
  addImage(o, "circle", palette::kMuted).setRaycastTarget(false);
  auto& f = o.addComponent<FuelSysViewFragment>();
  f.progressLable = &label(o, "Label", centredAt(kNodeSize * 0.5f), kNodeSize, "0", 34);
  engine::Image& marker = icon(o, "Carrier", centredAt({kNodeSize.x * 0.5f, -22}), 40, "marker", palette::kAccent);
  f.carrierImage = &marker;
  marker.gameObject().setActive(false);
  return o;
}

engine::GameObject& buildToast(engine::Engine& e) {
  engine::GameObject& root = canvas(e, CommonToast::kTemplateName, 200);
  engine::GameObject& tip = engine::world::createObject(root.engine(), "Tip", &root);
  tip.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, {0, 250}, {520, 72});
  addImage(tip, "pill", {0.08f, 0.09f, 0.12f, 0.9f}).setRaycastTarget(false);
  auto& toast = tip.addComponent<CommonToast>();
  toast.graph = AnimationCurve({{0, 0, 0, 0}, {1.5f, 1, 0, 0}});
  label(tip, "Text", centredAt({260, 36}), {500, 64}, "", 30);
  return root;
}

engine::GameObject& buildFillPanel(engine::Engine& e) {
  engine::GameObject& root = canvas(e, "FuelFillPanel", 100);
  auto& view = root.addComponent<FuelSysFillView>();
  addImage(fill(root, "Blocker"), "", palette::kBackdrop);
  engine::GameObject& card = widget(root, "Card", centredAt({640, 360}), {800, 480});
  addImage(card, "panel", palette::kCard);
  popIn(card).autoPlay = true;
  icon(card, "FuelIcon", centredAt({70, 56}), 56, "fuel", palette::kAccent);
  view.title = &label(card, "Title", centredAt({400, 56}), {560, 60}, "", 40);
  view.infiFuelText = &label(card, "InfiFuelText", centredAt({400, 120}), {700, 44}, "", 28);

  engine::GameObject& track = widget(card, "Track", centredAt({400, 230}), {720, 110});
  auto& row = track.addComponent<engine::HorizontalLayoutGroup>();
  row.spacing = 24;
  row.childAlignment = engine::TextAnchor::MiddleCenter;
  view.fragmentParent = &row;
  view.endPoint = buildFragment(e, &track, "End").getComponent<FuelSysViewFragment>();
  view.fragmentPrototype = "FuelFragment";

  // A light button with dark text: the price inside the text is green.
  engine::Button& buy = button(card, "BuyFuel", centredAt({220, 380}), {300, 110}, "", {0.93f, 0.96f, 0.99f, 1});
  view.buyFuelText = &label(buy.gameObject(), "Text", centredAt({150, 55}), {300, 110}, "", 30);
  view.buyFuelText.get()->setColor({0.10f, 0.13f, 0.20f, 1});
  icon(buy.gameObject(), "CoinIcon", centredAt({40, 72}), 40, "coin", palette::kAccent);  // the price's coin
  view.buyFuelBtn = &buy;
  engine::Button& video =
      button(card, "BuyFuelWithAD", centredAt({580, 380}), {300, 110}, "VIDEO ADS", palette::kAccent, 30);
  icon(video.gameObject(), "Icon", centredAt({40, 55}), 48, "video");
  view.buyFuelWithADBtn = &video;
  engine::Button& close = button(card, "Close", centredAt({770, 30}), {64, 64}, "", palette::kDanger);
  icon(close.gameObject(), "Icon", centredAt({32, 32}), 40, "close");
  view.closeBtn = &close;
  return root;
}

}  // namespace

void registerEconomyTemplates(engine::Engine& engine) {
  engine.registerTemplate(CommonToast::kTemplateName, buildToast);
  engine.registerTemplate("FuelFillPanel", buildFillPanel);
  engine.registerTemplate("FuelFragment", [](engine::Engine& e) -> engine::GameObject& {
    return buildFragment(e, nullptr, "FuelFragment");
  });
}

engine::GameObject& buildFuelModel(engine::Engine& engine) {
  engine::GameObject& o = engine::world::createObject(engine, "FuelSysMediator");
  o.addComponent<FuelSysMediator>();
  return o;
}

engine::GameObject& buildFuelGauge(engine::Engine& engine, engine::GameObject& hudParent) {
  buildFuelModel(engine);
  engine::GameObject& gauge = engine::world::createObject(engine, "FuelGauge", &hudParent);
  gauge.addComponent<engine::RectTransform>().place({1, 0}, {-95, 95}, {150, 150});
  addImage(gauge, "circle", palette::kCard);
  gauge.addComponent<engine::Button>();
  auto& view = gauge.addComponent<FuelSysMetorView>();

  engine::GameObject& dial = fill(gauge, "Dial");
  auto& part = dial.addComponent<RoundMetorPart>();
  // Empty on the left, full on the right, over the top. The needle takes the shorter way
  // round, so the two ends lie a hair under half a turn apart (exactly half a turn would send
  // it round the bottom).
  part.minAngle = 89.75f;
  part.maxAngle = -89.75f;
  // The ring fills the same half turn: the upper half of the dial, from the left end clockwise.
  // Everything on the dial is placed relative to its size, since a HUD may size the gauge anew.
  // The fill is a square whose bottom edge runs through the dial's centre (a radial fill is
  // only true to angle in a square); its picture lies in the square's lower half.
  auto upperHalf = [&dial](const std::string& name) -> engine::GameObject& {
    engine::GameObject& o = fill(dial, name);
    o.getComponent<engine::RectTransform>()->setAnchors({0, -0.5f}, {1, 0.5f});
    return o;
  };
  engine::Image& track = addImage(upperHalf("Track"), "ring_top", {1, 1, 1, 0.15f});
  track.setRaycastTarget(false);
  engine::Image& ring = addImage(upperHalf("Fill"), "ring_top", palette::kAccent);
  ring.setType(engine::ImageType::Filled);
  ring.setFillMethod(engine::FillMethod::Radial180);
  ring.setFillOrigin(0);
  ring.setFillClockwise(true);
  ring.setRaycastTarget(false);
  part.metorImg = &ring;
  engine::Image& fuelIcon = icon(dial, "FuelIcon", centredAt({75, 105}), 34, "fuel", palette::kText);
  fuelIcon.gameObject().getComponent<engine::RectTransform>()->place({0.5f, 0.5f}, {0, 30}, {34, 34});
  engine::GameObject& needle = widget(dial, "Needle", centredAt({75, 75}), {110, 110});
  needle.getComponent<engine::RectTransform>()->place({0.5f, 0.5f}, {0, 0}, {104, 104});
  addImage(needle, "needle", palette::kDanger).setRaycastTarget(false);
  part.pin = &needle;
  view.metorPart = &part;

  view.infiFuelText = &label(gauge, "InfiFuelText", centredAt({75, 172}), {260, 36}, "", 22);
  return gauge;
}
