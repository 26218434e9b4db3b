#pragma once
// The host of the desktop build: it stands where the phone's host activity would, showing the
// adverts and pages itself as overlays above the game's own interface and answering with the
// same named messages a phone's host sends.
//
//   rewarded placements   a full-screen house advert with a countdown. The close button shows
//                         only when the countdown has run out; closing then sends
//                         Video_CallBack and VideoClose_CallBack. A skip button (after
//                         skipAfterSeconds), Escape or the back key close it early and send
//                         only VideoClose_CallBack: no reward.
//   interstitials         the same overlay without a reward, closable after closableAfterSeconds;
//                         at most one per interstitialGapSeconds of time with no advert up, as
//                         advert services cap them. One asked for sooner is not shown: the host
//                         answers VideoClose_CallBack at once, as a phone's host does when the
//                         service has nothing to fill the slot with.
//   banners               a thin strip that moves to where it covers no control; it takes no
//                         clicks.
//   pages                 user agreement / privacy policy (one scrollable page with a tab for
//                         each), "more games", and account deletion, which deletes the save
//                         and reloads the first scene so the game starts as on a first run.
//   page queries          answered with a value that keeps the asking object: "1", and for
//                         the e-mail query the support mailbox (the part before the '@').
//
// Every overlay is bracketed by GamePause and GameResume and keeps the sound off while it is
// up; it covers the whole canvas, so no click reaches the game below. Countdowns run on real
// (unscaled) time, since the game's time stands still under GamePause.
//
// The host knows nothing of the game: which host methods are placements of which kind, the
// house adverts and the page texts come from the game's setup through configure().
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/host/host.h"

namespace engine {

class Engine;
class GameObject;
class Text;

// One house advert: what the game shows of itself in an advert slot.
struct HouseAdvert {
  std::string title;
  std::string line;
  std::string sprite;         // a sprite of the UI sprite library
  Color tint{1, 1, 1, 1};
};

// One entry of the "more games" page.
struct HostPageEntry {
  std::string title;
  std::string line;
  std::string sprite;
};

struct DesktopHostSetup {
  // Host method names, by what the host shows for them.
  std::vector<std::string> rewardedPlacements;
  std::vector<std::string> interstitialPlacements;
  std::vector<std::string> bannerShowMethods;  // argument: the banner's name
  std::vector<std::string> bannerHideMethods;
  std::vector<HouseAdvert> adverts;            // shown in turn; none: a plain card
  std::string brand;                           // the name over every advert and page
  std::string agreementText;                   // plain text, one paragraph a line
  std::string policyText;
  std::vector<HostPageEntry> moreGames;
  std::string supportMailbox;                  // empty: the e-mail line is hidden ("-1")
  float rewardedSeconds = 15;
  float skipAfterSeconds = 5;
  float closableAfterSeconds = 3;              // interstitials
  float interstitialGapSeconds = 60;           // 0: no cap
};

// A page text (the agreement, the policy) as the page's rows: split at line breaks and where a
// row is full; bytes that are no UTF-8 become U+FFFD first. Each row is valid UTF-8.
std::vector<std::string> layoutPageRows(std::string_view text);
// How wide a row may be, in ems (a CJK character is one, an ASCII one 0.55).
float pageRowWidthEms();

class DesktopHost final : public Host {
 public:
  // Sent to every object once the player's save has been deleted and a fresh store is open:
  // an object that keeps a value it read from the store reads it again.
  static constexpr const char* kSaveErasedMessage = "SaveErased";
  // The setup every desktop host uses from now on (also the one already running).
  static void configure(DesktopHostSetup setup);
  static const DesktopHostSetup& setup();

  explicit DesktopHost(Engine& engine);
  ~DesktopHost() override;
  std::string_view modeName() const override { return "desktop"; }
  bool call(const HostCall& call) override;
  void beginFrame() override;
  void sceneObjectsUnloaded(int buildIndex) override;

  // What is up, for tests and the automation `inspect` of the overlay.
  enum class Showing { Nothing, Rewarded, Interstitial, Page };
  Showing showing() const { return showing_; }
  const std::string& placement() const { return placement_; }
  float elapsedSeconds() const { return elapsed_; }
  bool bannerShown() const;

  // The names the overlay's objects go by (automation paths start here).
  static constexpr const char* kRootName = "DesktopHost";

 private:
  enum class Page { Agreement, Policy, MoreGames, DeleteAccount };
  void openAdvert(const std::string& placement, bool rewarded);
  void closeAdvert(bool earned);
  void openPage(Page page);
  void closePage();
  void showPageLines();
  void scrollPage(int lines);
  void coverGame();
  void uncoverGame();
  void announceErasedSave();
  void confirmDeletion();
  void updateAdvert();
  void placeBanner();
  void send(const std::string& object, const std::string& method, const std::string& arg = {});
  GameObject& root();
  void buildAdvert(GameObject& parent);
  void buildPage(GameObject& parent);
  void buildBanner(GameObject& parent);

  Engine& engine_;
  Handle<GameObject> root_, advert_, page_, banner_;
  Handle<GameObject> skip_, close_, pageLines_, tabs_, confirm_, scrollUp_, scrollDown_;
  Handle<Text> countdown_, advertTitle_, advertLine_, pageTitle_, bannerLine_, pagePosition_;
  std::vector<Handle<Text>> lineTexts_;
  Handle<GameObject> advertIcon_, progressFill_;
  Showing showing_ = Showing::Nothing;
  std::string placement_;
  float elapsed_ = 0;
  float sinceInterstitial_ = -1;  // real seconds with no advert up since the last one; < 0: none yet
  float bannerCheck_ = 0;
  bool covered_ = false;
  bool eraseOnUnload_ = false;
  bool pageUnderAdvert_ = false;
  Page page_kind_ = Page::Policy;
  std::vector<std::string> pageText_;
  int scroll_ = 0;
  size_t nextAdvert_ = 0;
  std::vector<std::string> banners_;  // names of the banners asked for and not hidden
};

}  // namespace engine
