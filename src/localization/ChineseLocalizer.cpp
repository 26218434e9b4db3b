/*
 * Keeps interface texts in Chinese by sweeping the object tree repeatedly. Creation, the first
 * frame, the timer and scene loads all lead to ApplyLocalization, which walks the tree and hands
 * the text components it finds to Localize, where translation and the memory of stable texts meet.
 * The static instance handle names the live component: onCreate claims it and onEnable registers
 * the scene listener only for its holder, so the claim has to come first.
 */
#include "localization/ChineseLocalizer.h"

#include "localization/ChineseLocalization.h"
#include "platform/core/engine.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/ui/text.h"

engine::Handle<ChineseLocalizer> ChineseLocalizer::instance;

void ChineseLocalizer::reflect(engine::Reflector<ChineseLocalizer>& r) {
  r.field("nextRefreshTime", [](const ChineseLocalizer& c) { return c.nextRefreshTime_; });
  r.field("chineseFont", [](const ChineseLocalizer& c) { return c.chineseFont_ ? c.chineseFont_->family : std::string(); });
  r.field("passCount", [](const ChineseLocalizer& c) { return c.passCount_; });
  r.field("assignCount", [](const ChineseLocalizer& c) { return c.assignCount_; });
  r.staticField("instance", [] { return engine::objectRefJson(instance.get()); });
}

void installChineseLocalization(engine::Engine& engine) {
  engine.addStartupHook([] { ChineseLocalizer::Bootstrap(); });
}

void ChineseLocalizer::Bootstrap() {
  if (instance.get()) return;
  engine::GameObject& go = engine::GameObject::create("ChineseLocalizer");
  engine::keepAcrossLoads(go);
  instance = &go.addComponent<ChineseLocalizer>();
}

void ChineseLocalizer::onCreate() {
  ChineseLocalizer* live = instance.get();
  if (live && live != this) {
    engine::destroy(gameObject());
    return;
  }
  instance = this;
  chineseFont_ = ChineseLocalization::GetChineseFont();
  ApplyLocalization();
}

void ChineseLocalizer::onEnable() {
  if (instance.get() != this) return;  // a duplicate about to go
  // The listener captures a handle rather than this, so a scene load reported after the component
  // is gone does nothing.
  engine::Handle<ChineseLocalizer> self(this);
  loadedListener_ = engine::world::scenes().addLoadedListener([self](int index, const std::string& name) {
    if (ChineseLocalizer* c = self.get()) c->OnSceneLoaded(index, name);
  });
}

void ChineseLocalizer::onDisable() {
  // Zero means nothing was registered, as with a duplicate that left onEnable early.
  if (loadedListener_) engine::world::scenes().removeLoadedListener(loadedListener_);
  loadedListener_ = 0;
}

void ChineseLocalizer::onStart() { ApplyLocalization(); }

void ChineseLocalizer::onLateUpdate() {
  const double now = engine::world::time().unscaledTimeSeconds;
  if (now < nextRefreshTime_) return;
  // Counted from now, not from the missed deadline: if 10.25 was due and the frame comes at 11.0,
  // one pass runs and the next is due at 11.25.
  nextRefreshTime_ = now + kRefreshSeconds;
  ApplyLocalization();
}

void ChineseLocalizer::OnSceneLoaded(int, const std::string&) { ApplyLocalization(); }

void ChineseLocalizer::ApplyLocalization() {
  ++passCount_;
  // Every object of the loaded scenes and of the kept-across-loads set, active or not. Object
  // templates belong to no scene and are left alone. Walked by hand rather than through the
  // engine's collecting lookups, which build a list per call.
  walk_.clear();
  for (engine::GameObject* root : engine::world::roots())
    if (!root->isTemplate()) walk_.push_back(root);
  while (!walk_.empty()) {
    engine::GameObject* o = walk_.back();
    walk_.pop_back();
    for (const auto& c : o->components())
      if (auto* text = dynamic_cast<engine::Text*>(c.get())) Localize(*text);
    // Pushed in reverse because the stack pops from the back: children A, B go on as B, A, so A
    // and its whole subtree are visited before B.
    const auto& children = o->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) walk_.push_back(*it);
  }
}

void ChineseLocalizer::Localize(engine::Text& text) {
  const engine::ObjectId id = text.objectId();
  // Grow before taking the reference below, since a resize can move the elements. Slot 7 needs a
  // size of 8.
  if (id.slot >= stableBySlot_.size()) stableBySlot_.resize(id.slot + 1);
  Stable& seen = stableBySlot_[id.slot];
  const std::string& current = text.text();
  if (seen.serial == id.serial && seen.text == current) return;
  std::string translated = ChineseLocalization::Translate(current);
  if (translated != current) {
    // For example "1.0 Version Version" becomes "版本 1.0 Version" in this pass and "版本 版本 1.0" in
    // the next, and only then stays put.
    text.setText(std::move(translated));
    ++assignCount_;
    // The new text is checked on the next pass (it is nearly always stable, but a version
    // text can translate again).
    seen.serial = 0;
    return;
  }
  seen.serial = id.serial;
  seen.text = current;
}
