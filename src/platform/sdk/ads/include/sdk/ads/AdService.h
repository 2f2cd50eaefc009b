#pragma once
// Simulated ad networks for the desktop: the engine service behind the three ad SDKs (AdMob.h,
// EngineAds.h, AudienceNetwork.h). It knows nothing of any game: a network is a name with the
// settings of AdNetworkSettings.h, and an ad is a page or a video that loads, shows and closes.
//
// Threads. Each ad reports to its listener on the service's worker thread, never on the main one,
// in the order things happened, as a phone's ad SDKs answer on threads of their own: whoever owns
// the ad hands the report to the main thread (Engine::mainThread().Post). A load waits its
// latency on the engine's real clock, then goes to the worker, which draws the fill, sets the
// ad's state (through the main-thread queue, ahead of its report) and reports. The main thread
// waits at the end of each frame for the worker to finish what it was given in it, so every
// report reaches the main-thread queue before the next frame: headless runs repeat frame for frame.
//
// The page. A shown ad is a full-screen page over the game (and under toasts) with the network's
// name: a page ad has a close button; a video counts down its length, may be closed before its
// end when the network allows it (then it was not watched), and shows the close button once it
// has ended. One page is up at a time. While it is up, as on a phone where the ad is another
// app's page over the game's: the game's input is held away from it (InputHold), the game clock
// stands still (Engine::HoldGameClock; real time runs on), the game's sound pauses, and the game
// is told it lost focus and is paused (OnFocusChanged(false), OnPauseChanged(true)); all of it is
// given back when the page goes. A shown ad reports one close, whatever ends its page, unless it
// was released first.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Engine.h"
#include "core/Object.h"
#include "render/RenderSystem.h"
#include "sdk/ads/AdNetworkSettings.h"

namespace eng::sdk {

// Ids are unique across engines, so a stale one never names another engine's ad.
using AdId = uint64_t;

enum class AdState { Idle, Loading, Ready, Failed, Showing, Shown, Released };
const char* AdStateName(AdState s);  // "idle", "loading", "ready", "failed", "showing", "shown", "released"

// What an ad tells its owner, on the worker thread. Empty members are not called.
struct AdListener {
  std::function<void()> loaded;
  std::function<void(const std::string& error)> loadFailed;
  std::function<void()> opened;                               // its page is up
  std::function<void(const std::string& error)> showFailed;   // the show was refused
  std::function<void()> tapped;                               // the player pressed the ad itself
  std::function<void()> ended;                                // a video played to its end
  std::function<void(bool valid)> checked;                    // the server's word on an ended video
  std::function<void(bool watched)> closed;                   // its page went (a page ad: true)
};

// The page on the screen.
struct AdPage {
  AdId ad = 0;
  std::string network;
  AdFormat format = AdFormat::Page;
  std::string placement;
  double shownAt = 0;    // engine real time
  double length = 0;     // a video's seconds
  bool closableEarly = false;
  bool ended = false;    // a video has played to its end
};

// What the player can press on the page (the driver's `ad` command presses them too).
enum class AdPageAction {
  Close,   // the close button: a page ad; a video that has ended, or one that may close early
  Finish,  // a video plays to its end at once and closes (watched)
  Skip,    // a video that may close early closes before its end (not watched)
  Tap,     // the ad itself
};

// Counts of one network, for the dump.
struct AdCounts {
  long loads = 0, fills = 0, failures = 0;       // loads started; answered with an ad; without
  long shows = 0, refused = 0;                   // pages put up; shows refused
  long closes = 0, earlyCloses = 0, completions = 0, taps = 0;
};

struct AdInfo {
  AdId id = 0;
  std::string network;
  AdFormat format = AdFormat::Page;
  std::string placement;
  AdState state = AdState::Idle;
};

class AdService : public EngineService {
 public:
  // Over the game's canvas, under the toasts and the full-screen movie.
  static constexpr int kPageOrder = (RenderHooks::kUIOrder + RenderHooks::kTopOrder) / 2;

  AdService();
  ~AdService() override;
  AdService(const AdService&) = delete;
  AdService& operator=(const AdService&) = delete;
  // The current engine's, or null.
  static AdService* Current();

  // --- Settings: read from ad_networks.json in the data directory over data/ad_networks.json at
  // the first frame (or the first use before it), unless given first.
  const AdSettingsRead& settings();
  const AdNetworkSettings& Settings(std::string_view network);
  void UseSettings(AdSettingsRead read);

  // --- Networks
  void MarkStarted(std::string_view network, const std::string& id);
  bool started(std::string_view network) const;
  // The names seen so far (settings, starts, ads), in order.
  std::vector<std::string> networks() const;

  // --- Ads (main thread)
  AdId Create(std::string network, AdFormat format, std::string placement);
  void SetPlacement(AdId ad, std::string placement);
  // Replaces the listener: every report from then on goes to the new one.
  void Listen(AdId ad, AdListener listener);
  // Released with the object: once it has been destroyed the ad is released.
  void BindOwner(AdId ad, SceneObject& owner);
  // Starts a load; false (nothing happens) while it loads or shows, or once released. A load
  // answers after the network's latency; with `error` it fails with it, whatever the settings.
  bool Load(AdId ad, std::string error = {});
  // Puts its page up; false when it is not ready or another page is up (the listener hears
  // nothing), or when the network's showError refuses it (the listener hears showFailed).
  bool Show(AdId ad);
  // No more reports; its page, if up, goes at once without a close.
  void Release(AdId ad);
  // Loads again by itself once its page has gone (a network that keeps its placements filled).
  void ReloadAfterShow(AdId ad);
  // Runs `report` on the worker after everything handed to it so far: an SDK's answer that
  // concerns no ad of its own (a show of a placement that does not exist).
  void Answer(std::function<void()> report);
  AdState state(AdId ad) const;
  std::vector<AdInfo> ads() const;

  // --- The page
  const AdPage* page() const;
  double pageSeconds() const;  // since it went up
  // Presses a button of the page at the next frame's start; "" when it will be done, else why
  // it cannot be (no page, a page ad cannot finish, a video that may not close yet, ...).
  std::string Press(AdPageAction action);
  bool pressPending() const;

  const std::map<std::string, AdCounts, std::less<>>& counts() const;

  // Waits for the worker to finish what it has been given (the end of each frame does).
  void Settle();

  void OnFrameBegin() override;
  void OnFrameEnd() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The rectangles of a page on a screen, in pixels from the top left; for drawing and pressing.
struct AdPageLayout {
  struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  };
  Box screen, close, body;
  bool closeShown = false;
};
AdPageLayout LayOutAdPage(const AdPage& page, float screenWidth, float screenHeight);

}  // namespace eng::sdk
