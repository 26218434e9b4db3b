#include "platform/host/desktop_host.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input_system.h"
#include "platform/prefs/prefs_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_receiver.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace engine {
namespace {

// Above every canvas the game makes.
constexpr int kOverlaySortOrder = 30000;
// The object the host's advert answers go to, as on a phone.
constexpr const char* kAnswerObject = "ADManager";
constexpr const char* kBackKey = "Escape";

constexpr Color kBackdrop{0.03f, 0.04f, 0.08f, 1};  // the game below does not show through
constexpr Color kCard{0.12f, 0.17f, 0.27f, 1};
constexpr Color kButton{0.18f, 0.46f, 0.85f, 1};
constexpr Color kGood{0.20f, 0.70f, 0.35f, 1};
constexpr Color kAccent{0.98f, 0.70f, 0.12f, 1};
constexpr Color kMuted{0.35f, 0.38f, 0.45f, 1};
constexpr Color kText{1, 1, 1, 1};
constexpr Color kSoftText{0.80f, 0.85f, 0.92f, 1};

// Page geometry: rows of text shown at a time, and how wide a row may run (in widths of one
// CJK character; Latin letters count a little over half).
constexpr int kPageRows = 12;
constexpr float kRowWidthEms = 40;
constexpr float kBannerHeight = 44;
constexpr float kBannerMinWidth = 240;
constexpr float kBannerMaxWidth = 600;

DesktopHostSetup& setupStore() {
  static DesktopHostSetup s;
  return s;
}

bool among(const std::vector<std::string>& list, const std::string& s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// ---- widgets --------------------------------------------------------------------------------

GameObject& widget(GameObject& parent, const std::string& name, Vec2 centre, Vec2 size) {
  GameObject& o = parent.engine().createObject(name, &parent);
  o.addComponent<RectTransform>().place({0, 0}, centre, size);
  return o;
}

GameObject& fill(GameObject& parent, const std::string& name) {
  GameObject& o = parent.engine().createObject(name, &parent);
  o.addComponent<RectTransform>().stretch();
  return o;
}

Image& image(GameObject& o, const std::string& sprite, Color color, bool catchesPointer) {
  auto& img = o.addComponent<Image>();
  img.setSprite(sprite);
  img.setColor(color);
  img.setRaycastTarget(catchesPointer);
  return img;
}

Text& label(GameObject& parent, const std::string& name, const std::string& text, Vec2 centre, Vec2 size, int fontSize,
            TextAnchor align = TextAnchor::MiddleCenter, Color color = kText) {
  GameObject& o = widget(parent, name, centre, size);
  auto& t = o.addComponent<Text>();
  t.setText(text);
  t.setFontSize(fontSize);
  t.setAlignment(align);
  t.setColor(color);
  t.setRaycastTarget(false);
  return t;
}

Button& button(GameObject& parent, const std::string& name, const std::string& text, Vec2 centre, Vec2 size, Color color,
               int fontSize = 28) {
  GameObject& o = widget(parent, name, centre, size);
  image(o, "button", color, true);
  auto& b = o.addComponent<Button>();
  if (!text.empty()) label(o, "Text", text, size * 0.5f, size, fontSize);
  return b;
}

// ---- text -----------------------------------------------------------------------------------

// The text split into rows that fit a page row: at line breaks, and within a long line at
// the last space or between two CJK characters. Expects valid UTF-8 (see layoutPageRows).
std::vector<std::string> pageRowsOf(const std::string& text) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Walk the UTF-8 characters, breaking when the row is full.
    std::string row;
    float width = 0;
    size_t lastSpace = std::string::npos;
    for (size_t i = 0; i < line.size();) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      const float w = c < 0x80 ? 0.55f : 1.0f;
      // Closing punctuation stays on the row it ends rather than starting the next one.
      static constexpr std::string_view kClosers[] = {"、", "。", "，", "；", "：", "！", "？", "）", "》", "”", "」"};
      bool closer = false;
      for (std::string_view p : kClosers) closer = closer || line.compare(i, p.size(), p) == 0;
      if (width + w > kRowWidthEms && !row.empty() && !(closer && width + w <= kRowWidthEms + 1)) {
        if (c < 0x80 && lastSpace != std::string::npos) {
          rows.push_back(row.substr(0, lastSpace));
          row = row.substr(lastSpace + 1);
        } else {
          rows.push_back(row);
          row.clear();
        }
        width = 0;
        for (unsigned char r : row) width += r < 0x80 ? 0.55f : (r >= 0xC0 ? 1.0f : 0.0f);
        lastSpace = std::string::npos;
      }
      if (c == ' ') lastSpace = row.size();
      row.append(line, i, len);
      width += w;
      i += len;
    }
    rows.push_back(row);
    if (end == text.size()) break;
    start = end + 1;
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace

std::vector<std::string> layoutPageRows(std::string_view text) {
  // A page file is the operator's: bytes that are no UTF-8 would be measured as one thing and
  // drawn as another (a row as wide as several, drawn over its neighbours).
  return pageRowsOf(utf8::sanitized(text));
}

float pageRowWidthEms() { return kRowWidthEms; }

namespace {

std::string secondsText(float seconds) { return std::to_string(static_cast<int>(std::ceil(std::max(0.0f, seconds)))); }

}  // namespace

void DesktopHost::configure(DesktopHostSetup setup) { setupStore() = std::move(setup); }
const DesktopHostSetup& DesktopHost::setup() { return setupStore(); }

DesktopHost::DesktopHost(Engine& engine) : engine_(engine) {}

DesktopHost::~DesktopHost() {
  // Replaced while something is up (another host mode chosen): the game gets its screen, sound
  // and time back as if the overlay had been closed early.
  if (covered_) {
    if (showing_ == Showing::Rewarded || showing_ == Showing::Interstitial) send(kAnswerObject, "VideoClose_CallBack");
    send(kAnswerObject, "GameResume");
    if (auto* audio = engine_.findSystem<AudioSystem>()) audio->setHostMuted(false);
  }
  if (GameObject* r = root_.get()) engine_.destroy(*r);
}

bool DesktopHost::bannerShown() const {
  const GameObject* b = banner_.get();
  return b && b->activeSelf();
}

void DesktopHost::send(const std::string& object, const std::string& method, const std::string& arg) {
  engine_.queueMessage(object, method, arg);
}

// ---- calls from the game ------------------------------------------------------------------

bool DesktopHost::call(const HostCall& c) {
  const DesktopHostSetup& s = setup();
  const std::string& m = c.method;
  if (among(s.rewardedPlacements, m)) {
    openAdvert(m, true);
    return true;
  }
  if (among(s.interstitialPlacements, m)) {
    if (sinceInterstitial_ >= 0 && sinceInterstitial_ < s.interstitialGapSeconds && showing_ != Showing::Rewarded &&
        showing_ != Showing::Interstitial) {
      Log::info("desktop host: advert " + m + " held back, the last one was " + secondsText(sinceInterstitial_) + " s ago");
      send(kAnswerObject, "VideoClose_CallBack");
      return true;
    }
    openAdvert(m, false);
    return true;
  }
  if (among(s.bannerShowMethods, m) || among(s.bannerHideMethods, m)) {
    const std::string name = c.args.empty() ? std::string() : c.args[0];
    std::erase(banners_, name);
    if (among(s.bannerShowMethods, m)) banners_.push_back(name);
    bannerCheck_ = 0;
    placeBanner();
    return true;
  }
  if (m == "SetUserAgree" || m == "SetPolicy" || m == "SetMoreGame" || m == "SetZhuxiao" || m == "SetEmail") {
    if (c.args.size() < 2) return true;
    // Any value but "-1" keeps the asking object; the e-mail line takes the mailbox as its value.
    std::string value = "1";
    if (m == "SetEmail") value = s.supportMailbox.empty() ? "-1" : s.supportMailbox;
    send(c.args[0], c.args[1], value);
    return true;
  }
  if (m == "UserAgree") return openPage(Page::Agreement), true;
  if (m == "Policy") return openPage(Page::Policy), true;
  if (m == "MoreGame") return openPage(Page::MoreGames), true;
  if (m == "CleanPackageData") {
    confirmDeletion();
    return true;
  }
  return false;
}

// ---- the overlay's objects ------------------------------------------------------------------

GameObject& DesktopHost::root() {
  if (GameObject* r = root_.get()) return *r;
  GameObject& r = engine_.createObject(kRootName);
  r.addComponent<RectTransform>();
  r.addComponent<Canvas>().setSortOrder(kOverlaySortOrder);
  engine_.keepAcrossLoads(r);
  root_ = &r;
  buildBanner(r);
  buildAdvert(r);
  buildPage(r);
  return r;
}

void DesktopHost::buildAdvert(GameObject& parent) {
  GameObject& a = fill(parent, "Advert");
  image(a, "", kBackdrop, true);  // takes every press meant for the game below
  advert_ = &a;
  label(a, "Tag", "广告", {70, 40}, {100, 40}, 24, TextAnchor::MiddleCenter, kAccent);
  countdown_ = &label(a, "Countdown", "", {640, 40}, {900, 44}, 26, TextAnchor::MiddleCenter, kSoftText);
  GameObject& bar = widget(a, "Progress", {640, 80}, {900, 10});
  image(bar, "pill", {1, 1, 1, 0.15f}, false);
  GameObject& fillBar = widget(bar, "Fill", {0, 5}, {900, 10});
  fillBar.getComponent<RectTransform>()->place({0, 0}, {0, 5}, {0, 10}, {0, 0.5f});
  image(fillBar, "pill", kAccent, false);
  progressFill_ = &fillBar;

  GameObject& card = widget(a, "Card", {640, 380}, {900, 480});
  image(card, "panel", kCard, false);
  GameObject& iconObj = widget(card, "Icon", {450, 170}, {260, 260});
  image(iconObj, "car", kText, false).setPreserveAspect(true);
  advertIcon_ = &iconObj;
  advertTitle_ = &label(card, "Title", "", {450, 340}, {840, 60}, 44);
  advertLine_ = &label(card, "Line", "", {450, 405}, {840, 50}, 28, TextAnchor::MiddleCenter, kSoftText);
  label(card, "Brand", "", {450, 455}, {840, 36}, 22, TextAnchor::MiddleCenter, {1, 1, 1, 0.55f});

  Button& skip = button(a, "Skip", "跳过（不领奖励）", {1110, 40}, {300, 56}, kMuted, 24);
  skip.onClick.addListener([this] { closeAdvert(false); });
  skip_ = &skip.gameObject();
  Button& close = button(a, "Close", "关闭", {640, 670}, {300, 76}, kGood, 32);
  close.onClick.addListener([this] {
    // Closable only once the countdown is over: a rewarded advert pays, an interstitial never does.
    closeAdvert(showing_ == Showing::Rewarded);
  });
  close_ = &close.gameObject();
  a.setActive(false);
}

void DesktopHost::buildPage(GameObject& parent) {
  GameObject& p = fill(parent, "Page");
  image(p, "", kBackdrop, true);
  page_ = &p;
  GameObject& card = widget(p, "Card", {640, 360}, {1140, 680});
  image(card, "panel", kCard, false);
  pageTitle_ = &label(card, "Title", "", {570, 45}, {900, 60}, 40);
  GameObject& tabs = widget(card, "Tabs", {570, 110}, {600, 60});
  tabs_ = &tabs;
  button(tabs, "Agreement", "用户协议", {150, 30}, {280, 56}, kButton, 26).onClick.addListener([this] {
    openPage(Page::Agreement);
  });
  button(tabs, "Policy", "隐私政策", {450, 30}, {280, 56}, kButton, 26).onClick.addListener([this] {
    openPage(Page::Policy);
  });
  GameObject& lines = widget(card, "Lines", {540, 360}, {1000, 420});
  pageLines_ = &lines;
  lineTexts_.clear();
  for (int i = 0; i < kPageRows; ++i)
    lineTexts_.emplace_back(&label(lines, "Line" + std::to_string(i), "", {500, 17.5f + 35.0f * static_cast<float>(i)},
                                   {1000, 35}, 24, TextAnchor::MiddleLeft, kSoftText));
  Button& up = button(card, "Up", "", {1090, 200}, {70, 70}, kMuted);
  image(widget(up.gameObject(), "Icon", {35, 35}, {40, 40}), "triangle_up", kText, false).setPreserveAspect(true);
  up.onClick.addListener([this] { scrollPage(-(kPageRows - 1)); });
  scrollUp_ = &up.gameObject();
  pagePosition_ = &label(card, "Position", "", {1090, 360}, {90, 40}, 20, TextAnchor::MiddleCenter, kSoftText);
  Button& down = button(card, "Down", "", {1090, 520}, {70, 70}, kMuted);
  image(widget(down.gameObject(), "Icon", {35, 35}, {40, 40}), "triangle_down", kText, false).setPreserveAspect(true);
  down.onClick.addListener([this] { scrollPage(kPageRows - 1); });
  scrollDown_ = &down.gameObject();
  button(card, "Close", "关闭", {570, 630}, {260, 66}, kGood, 30).onClick.addListener([this] { closePage(); });
  p.setActive(false);
}

void DesktopHost::buildBanner(GameObject& parent) {
  GameObject& b = widget(parent, "Banner", {640, 720 - kBannerHeight / 2}, {kBannerMaxWidth, kBannerHeight});
  image(b, "rounded", {0.08f, 0.10f, 0.16f, 0.92f}, false);  // never takes a click
  label(b, "Tag", "广告", {30, kBannerHeight / 2}, {50, 30}, 18, TextAnchor::MiddleCenter, kAccent);
  bannerLine_ = &label(b, "Line", "", {kBannerMaxWidth / 2 + 20, kBannerHeight / 2}, {kBannerMaxWidth - 80, 34}, 20);
  b.setActive(false);
  banner_ = &b;
}

// ---- adverts --------------------------------------------------------------------------------

void DesktopHost::openAdvert(const std::string& placement, bool rewarded) {
  if (showing_ == Showing::Rewarded && !rewarded) {
    // The video already up keeps the screen; this interstitial is simply not shown, and the
    // video's own close brings the sound back.
    Log::info("desktop host: advert " + placement + " skipped, a video is showing");
    return;
  }
  if (showing_ == Showing::Page) {
    // The advert goes on top; the page comes back when it closes.
    pageUnderAdvert_ = true;
    if (GameObject* p = page_.get()) p->setActive(false);
    showing_ = Showing::Nothing;
  }
  root();
  const DesktopHostSetup& s = setup();
  // A second request while one is up takes its place: one overlay, one close.
  showing_ = rewarded ? Showing::Rewarded : Showing::Interstitial;
  if (!rewarded) sinceInterstitial_ = 0;
  placement_ = placement;
  elapsed_ = 0;
  if (!s.adverts.empty()) {
    const HouseAdvert& ad = s.adverts[nextAdvert_++ % s.adverts.size()];
    if (Text* t = advertTitle_.get()) t->setText(ad.title);
    if (Text* t = advertLine_.get()) t->setText(ad.line);
    if (GameObject* i = advertIcon_.get())
      if (auto* img = i->getComponent<Image>()) {
        img->setSprite(ad.sprite);
        img->setColor(ad.tint);
      }
  } else if (Text* t = advertTitle_.get()) {
    t->setText(s.brand);
  }
  if (GameObject* a = advert_.get()) {
    if (GameObject* brand = a->findChild("Card/Brand"))
      if (auto* t = brand->getComponent<Text>()) t->setText(s.brand);
    a->setActive(true);
  }
  Log::info(std::string("desktop host: showing ") + (rewarded ? "rewarded video " : "advert ") + placement);
  coverGame();
  updateAdvert();
}

void DesktopHost::closeAdvert(bool earned) {
  if (showing_ != Showing::Rewarded && showing_ != Showing::Interstitial) return;
  const bool rewarded = showing_ == Showing::Rewarded;
  if (GameObject* a = advert_.get()) a->setActive(false);
  Log::info("desktop host: advert " + placement_ + (rewarded ? (earned ? " watched to the end" : " closed early") : " closed"));
  showing_ = Showing::Nothing;
  if (rewarded && earned) send(kAnswerObject, "Video_CallBack");
  send(kAnswerObject, "VideoClose_CallBack");
  if (std::exchange(pageUnderAdvert_, false)) {
    // Still covered: the page comes back where it was, without a resume in between.
    const int scroll = scroll_;
    openPage(page_kind_);
    scrollPage(scroll);
    return;
  }
  uncoverGame();
}

void DesktopHost::updateAdvert() {
  const DesktopHostSetup& s = setup();
  const bool rewarded = showing_ == Showing::Rewarded;
  const float total = rewarded ? s.rewardedSeconds : s.closableAfterSeconds;
  const bool done = elapsed_ >= total;
  if (Text* t = countdown_.get()) {
    if (rewarded)
      t->setText(done ? "奖励已解锁，关闭即可领取" : "看完视频即可领取奖励 · 还剩 " + secondsText(total - elapsed_) + " 秒");
    else
      t->setText(done ? "可以关闭广告了" : secondsText(total - elapsed_) + " 秒后可关闭");
  }
  if (GameObject* f = progressFill_.get()) {
    const float share = total > 0 ? std::min(1.0f, elapsed_ / total) : 1.0f;
    f->getComponent<RectTransform>()->setSizeDelta({900 * share, 10});
  }
  if (GameObject* c = close_.get()) c->setActive(done);
  if (GameObject* k = skip_.get()) k->setActive(rewarded && !done && elapsed_ >= s.skipAfterSeconds);
}

// ---- pages ------------------------------------------------------------------------------------

void DesktopHost::openPage(Page page) {
  if (showing_ == Showing::Rewarded || showing_ == Showing::Interstitial) return;  // an advert keeps the screen
  root();
  const DesktopHostSetup& s = setup();
  page_kind_ = page;
  scroll_ = 0;
  std::string title, text;
  switch (page) {
    case Page::Agreement:
      title = "用户协议";
      text = s.agreementText;
      break;
    case Page::Policy:
      title = "隐私政策";
      text = s.policyText;
      break;
    case Page::MoreGames:
      title = "更多精彩";
      for (const HostPageEntry& e : s.moreGames) text += "【" + e.title + "】\n" + e.line + "\n\n";
      break;
    case Page::DeleteAccount:
      title = "账号已删除";
      text = "本机上的游戏存档、成就记录和日志已全部删除。\n游戏已恢复到首次启动时的状态，可以重新开始游戏。";
      break;
  }
  if (text.empty()) text = "（暂无内容）";
  pageText_ = layoutPageRows(text);
  if (Text* t = pageTitle_.get()) t->setText(title);
  if (GameObject* t = tabs_.get()) t->setActive(page == Page::Agreement || page == Page::Policy);
  if (GameObject* t = tabs_.get()) {
    for (const char* tab : {"Agreement", "Policy"})
      if (GameObject* b = t->findChild(tab))
        if (auto* img = b->getComponent<Image>())
          img->setColor((std::string(tab) == "Agreement") == (page == Page::Agreement) ? kAccent : kMuted);
  }
  showPageLines();
  if (showing_ != Showing::Page) {
    showing_ = Showing::Page;
    if (GameObject* p = page_.get()) p->setActive(true);
    coverGame();
  }
  placement_ = title;
}

void DesktopHost::closePage() {
  if (showing_ != Showing::Page) return;
  if (GameObject* p = page_.get()) p->setActive(false);
  showing_ = Showing::Nothing;
  placement_.clear();
  uncoverGame();
}

void DesktopHost::showPageLines() {
  const int rows = static_cast<int>(pageText_.size());
  const int maxScroll = std::max(0, rows - kPageRows);
  scroll_ = std::clamp(scroll_, 0, maxScroll);
  for (int i = 0; i < kPageRows; ++i)
    if (Text* t = lineTexts_[static_cast<size_t>(i)].get()) {
      const int row = scroll_ + i;
      t->setText(row < rows ? pageText_[static_cast<size_t>(row)] : std::string());
    }
  if (Text* t = pagePosition_.get()) {
    // A page turn moves one row less than a page, so the last row of one page heads the next.
    constexpr int step = kPageRows - 1;
    const int pages = (maxScroll + step - 1) / step + 1;
    const int at = (scroll_ + step - 1) / step + 1;
    t->setText(pages > 1 ? std::to_string(at) + "/" + std::to_string(pages) : std::string());
  }
  if (GameObject* u = scrollUp_.get()) u->setActive(scroll_ > 0);
  if (GameObject* d = scrollDown_.get()) d->setActive(scroll_ < maxScroll);
}

void DesktopHost::scrollPage(int lines) {
  scroll_ += lines;
  showPageLines();
}

// ---- account deletion ---------------------------------------------------------------------------

void DesktopHost::confirmDeletion() {
  // The game asked and the player confirmed. The save goes once the current scene's objects are
  // gone (nothing of them can write into the fresh store), before the first scene is built again.
  Log::info("desktop host: deleting the player's data");
  eraseOnUnload_ = true;
  if (!engine_.scenes().loadScene(0)) {
    // No first scene to go back to: delete at once.
    eraseOnUnload_ = false;
    engine_.system<PrefsSystem>().eraseSave();
    announceErasedSave();
  }
}

void DesktopHost::announceErasedSave() {
  // What outlives the scenes (kept across loads) read the store when it was made: each object
  // that keeps a stored value answers "SaveErased" by reading the fresh store again, so that
  // none of the old save reaches the new one.
  for (GameObject* o : engine_.allSceneObjects(true)) o->sendMessage(kSaveErasedMessage);
}

void DesktopHost::sceneObjectsUnloaded(int) {
  if (!eraseOnUnload_) return;
  eraseOnUnload_ = false;
  std::string error;
  if (engine_.system<PrefsSystem>().eraseSave(&error))
    Log::info("desktop host: the save was deleted; starting as on a first run");
  announceErasedSave();
  openPage(Page::DeleteAccount);
}

// ---- covering the game ----------------------------------------------------------------------------

void DesktopHost::coverGame() {
  if (covered_) return;
  covered_ = true;
  send(kAnswerObject, "GamePause");
  engine_.system<AudioSystem>().setHostMuted(true);
  if (GameObject* b = banner_.get()) b->setActive(false);
}

void DesktopHost::uncoverGame() {
  if (!covered_) return;
  covered_ = false;
  send(kAnswerObject, "GameResume");
  engine_.system<AudioSystem>().setHostMuted(false);
  bannerCheck_ = 0;
  placeBanner();
}

// ---- banners --------------------------------------------------------------------------------------

void DesktopHost::placeBanner() {
  GameObject* b = banner_.get();
  if (banners_.empty() || covered_) {
    if (b) b->setActive(false);
    return;
  }
  if (!b) {
    root();
    b = banner_.get();
    if (!b) return;
  }
  // The game's interface as canvas rects: its controls, and everything else it shows that is
  // smaller than a quarter of the screen (labels, readouts; not backdrops and full-screen fills).
  std::vector<Rect> controls, content;
  for (const UiSystem::Widget& w : engine_.system<UiSystem>().drawOrder()) {
    if (w.object->root() == root_.get()) continue;
    bool control = false, shown = false;
    for (const auto& c : w.object->components()) {
      auto* part = dynamic_cast<Behaviour*>(c.get());
      if (!part || !part->isActiveAndEnabled()) continue;
      // Anything that takes the pointer: buttons and sliders, and the vehicle package's steering
      // wheel and pedals.
      if (dynamic_cast<PointerReceiver*>(c.get())) control = true;
      if (dynamic_cast<Graphic*>(c.get())) shown = true;
    }
    if (control) controls.push_back(w.rect);
    if (control || (shown && w.rect.size.x * w.rect.size.y < 1280 * 720 / 4)) content.push_back(w.rect);
  }
  // The widest stretch of the bottom edge, else of the top edge, that no control reaches into.
  auto widestGap = [](const std::vector<Rect>& obstacles, float top, float bottom, float& from, float& to) {
    std::vector<std::pair<float, float>> taken;
    for (const Rect& r : obstacles)
      if (r.min.y < bottom && r.max().y > top) taken.emplace_back(r.min.x, r.max().x);
    std::sort(taken.begin(), taken.end());
    float cursor = 0, bestFrom = 0, bestTo = 0;
    for (auto [x0, x1] : taken) {
      if (x0 - cursor > bestTo - bestFrom) bestFrom = cursor, bestTo = x0;
      cursor = std::max(cursor, x1);
    }
    if (1280 - cursor > bestTo - bestFrom) bestFrom = cursor, bestTo = 1280;
    from = bestFrom;
    to = bestTo;
    return to - from;
  };
  // The bottom edge, else the top one, clear of everything; else a band further in from either
  // edge (just under the top readouts, just over the bottom controls) that is clear of
  // everything; else either edge clear of the controls at least; else not shown at all. A
  // banner over a readout (the collision counter) hides what the player needs more than a
  // strip of the 3D view does.
  const float margin = 8;
  float from = 0, to = 0, y = 0;
  bool placed = false;
  auto fits = [&](const std::vector<Rect>& obstacles, float top) {
    if (widestGap(obstacles, top, top + kBannerHeight + margin, from, to) < kBannerMinWidth + 2 * margin) return false;
    y = top + (top < 360 ? margin / 2 : 0) + kBannerHeight / 2;
    return placed = true;
  };
  const float bottomTop = 720 - kBannerHeight - margin;
  placed = fits(content, bottomTop) || fits(content, 0);
  // Inward in steps, a third of the screen at most from either edge.
  for (float in = 8; !placed && in <= 240; in += 8) placed = fits(content, in) || fits(content, bottomTop - in);
  if (!placed) placed = fits(controls, bottomTop) || fits(controls, 0);
  if (!placed) {
    b->setActive(false);  // nowhere to go without covering a control
    return;
  }
  const float width = std::min(kBannerMaxWidth, to - from - 2 * margin);
  auto* rt = b->getComponent<RectTransform>();
  rt->place({0, 0}, {(from + to) / 2, y}, {width, kBannerHeight});
  if (GameObject* line = b->findChild("Line")) line->getComponent<RectTransform>()->place({0, 0}, {width / 2 + 20, kBannerHeight / 2}, {width - 80, 34});
  const DesktopHostSetup& s = setup();
  if (Text* t = bannerLine_.get())
    t->setText(s.adverts.empty() ? s.brand : s.adverts[(nextAdvert_ + 1) % s.adverts.size()].title);
  b->setActive(true);
}

// ---- each frame ------------------------------------------------------------------------------------

void DesktopHost::beginFrame() {
  const float dt = engine_.time().unscaledDeltaSeconds;
  InputSystem* input = engine_.findSystem<InputSystem>();
  const bool back = input && input->keyUp(kBackKey);
  const bool advertUp = showing_ == Showing::Rewarded || showing_ == Showing::Interstitial;
  if (!advertUp && sinceInterstitial_ >= 0) sinceInterstitial_ += dt;
  if (advertUp) {
    if (back) input->consumeKey(kBackKey);
    elapsed_ += dt;
    const bool done = elapsed_ >= (showing_ == Showing::Rewarded ? setup().rewardedSeconds : setup().closableAfterSeconds);
    if (back && (showing_ == Showing::Rewarded || done)) {
      // The back key: a rewarded video closed before its end pays nothing.
      closeAdvert(showing_ == Showing::Rewarded && done);
    } else {
      updateAdvert();
    }
  } else if (showing_ == Showing::Page) {
    if (input) {
      if (back) {
        input->consumeKey(kBackKey);
        closePage();
      } else if (input->keyDown("Down") || input->keyDown("PageDown")) {
        scrollPage(input->keyDown("Down") ? 1 : kPageRows - 1);
      } else if (input->keyDown("Up") || input->keyDown("PageUp")) {
        scrollPage(input->keyDown("Up") ? -1 : -(kPageRows - 1));
      } else if (input->wheelDelta().y != 0) {
        scrollPage(input->wheelDelta().y > 0 ? -3 : 3);
      }
    }
  } else if (!banners_.empty()) {
    // The game's panels come and go: look again a few times a second.
    bannerCheck_ -= dt;
    if (bannerCheck_ <= 0) {
      bannerCheck_ = 0.25f;
      placeBanner();
    }
  }
}

}  // namespace engine
