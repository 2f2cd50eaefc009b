#include "sdk/ads/AdService.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>

#include "AdPageView.h"
#include "AdWorker.h"
#include "audio/AudioListener.h"
#include "core/Log.h"
#include "core/SystemInfo.h"
#include "input/Input.h"

namespace eng::sdk {

namespace {

// process-wide: ad ids are unique across engines, so an ad object that outlives its engine (or a
// test's) never names an ad of the next one.
std::atomic<AdId> g_nextAdId{1};

constexpr double kTimeSlack = 1e-9;

// The listener of one ad, shared with the jobs on the worker. The worker reads it when it reports.
struct ListenerBox {
  std::mutex mutex;
  AdListener listener;
  std::atomic<bool> released{false};

  AdListener Get() {
    std::lock_guard lock(mutex);
    return listener;
  }
};

std::string Describe(const std::string& network, AdFormat format, const std::string& placement) {
  return network + " " + AdFormatName(format) + (placement.empty() ? "" : " " + placement);
}

enum class Target { None, Close, Body };

std::string SecondsText(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", s);
  return text;
}

}  // namespace

const char* AdStateName(AdState s) {
  switch (s) {
    case AdState::Idle: return "idle";
    case AdState::Loading: return "loading";
    case AdState::Ready: return "ready";
    case AdState::Failed: return "failed";
    case AdState::Showing: return "showing";
    case AdState::Shown: return "shown";
    case AdState::Released: return "released";
  }
  return "?";
}

struct AdService::Impl {
  struct Record {
    AdId id = 0;
    std::string network;
    AdFormat format = AdFormat::Page;
    std::string placement;
    AdState state = AdState::Idle;
    std::shared_ptr<ListenerBox> box = std::make_shared<ListenerBox>();
    std::optional<Ref<SceneObject>> owner;
    bool reloadAfterShow = false;
  };
  struct PendingLoad {
    AdId id;
    double due;
    std::string error;
  };

  Engine& engine;
  std::optional<AdSettingsRead> settings;
  std::map<std::string, std::string, std::less<>> started;  // network -> the id it was started with
  std::vector<std::string> names;
  std::map<AdId, Record> records;
  std::deque<PendingLoad> loads;
  std::map<std::string, AdCounts, std::less<>> counts;
  std::unique_ptr<AdWorker> worker;  // made with the first job

  // The page and what it took from the game.
  std::optional<AdPage> page;
  std::unique_ptr<InputHold> hold;
  bool audioWasPaused = false;
  int drawer = -1;
  AdPageView view;
  std::deque<bool> focusNews;  // told to the game at the next frame's start
  std::optional<AdPageAction> press;
  Target mouseTarget = Target::None;
  std::map<int, Target> touchTargets;

  explicit Impl(Engine& e) : engine(e) {}

  void Name(std::string_view network) {
    for (const auto& n : names)
      if (n == network) return;
    names.emplace_back(network);
  }
  AdCounts& CountsOf(const std::string& network) {
    Name(network);
    return counts[network];
  }
  Record* Find(AdId id) {
    auto it = records.find(id);
    return it == records.end() ? nullptr : &it->second;
  }
  const AdSettingsRead& Settings() {
    if (!settings) {
      const std::string user = Application::persistentDataPath().empty()
                                   ? std::string()
                                   : (std::filesystem::path(Application::persistentDataPath()) / kAdSettingsFileName).string();
      const std::string bundled = (std::filesystem::path(Application::dataPath()) / kAdSettingsFileName).string();
      settings = LoadAdNetworkSettings(user, bundled);
      for (const auto& [name, s] : settings->networks) Name(name);
    }
    return *settings;
  }
  AdWorker& Worker() {
    if (!worker) worker = std::make_unique<AdWorker>(engine.mainThread());
    return *worker;
  }

  // A report to the ad's listener, on the worker, after everything handed over before it.
  void Report(const Record& r, std::function<void(const AdListener&)> call) {
    Worker().Push([box = r.box, call = std::move(call)](AdWorker&) {
      if (box->released) return;
      const AdListener l = box->Get();
      call(l);
    });
  }

  void StartLoad(const PendingLoad& p) {
    Record* r = Find(p.id);
    if (!r || r->state != AdState::Loading) return;
    const AdNetworkSettings s = Settings().Of(r->network);
    Worker().Push([this, id = p.id, box = r->box, network = r->network, s, error = p.error](AdWorker& w) mutable {
      if (error.empty() && !s.supported) error = network + " does not run on this platform";
      if (error.empty() && !s.loadError.empty()) error = s.loadError;
      if (error.empty() && std::uniform_real_distribution<double>(0.0, 1.0)(w.Fill(network, s.seed)) >= s.fillRate)
        error = kNoFillError;
      // The state first, so that the owner's handler, posted after it, finds the ad ready.
      w.mainThread().Post([this, id, error] { Answered(id, error); });
      if (box->released) return;
      const AdListener l = box->Get();
      if (error.empty()) {
        if (l.loaded) l.loaded();
      } else if (l.loadFailed) {
        l.loadFailed(error);
      }
    });
  }

  void Answered(AdId id, const std::string& error) {
    Record* r = Find(id);
    if (!r || r->state != AdState::Loading) return;
    AdCounts& c = CountsOf(r->network);
    if (error.empty()) {
      r->state = AdState::Ready;
      ++c.fills;
      Log::Info("ad networks: " + Describe(r->network, r->format, r->placement) + " loaded");
    } else {
      r->state = AdState::Failed;
      ++c.failures;
      Log::Info("ad networks: " + Describe(r->network, r->format, r->placement) + " failed to load: " + error);
    }
  }

  // --- The page

  void TakeOver() {
    hold = std::make_unique<InputHold>("ad page");
    engine.HoldGameClock();
    audioWasPaused = AudioListener::pause();
    AudioListener::SetPause(true);
    focusNews.push_back(false);
    mouseTarget = Target::None;
    touchTargets.clear();
    drawer = RenderHooks::AddOverlayDrawer(
        [this](Renderer2D& r) {
          if (page) view.Draw(r, *page, engine.realTime() - page->shownAt);
        },
        AdService::kPageOrder);
  }

  void GiveBack() {
    hold.reset();
    engine.ReleaseGameClock();
    AudioListener::SetPause(audioWasPaused);
    focusNews.push_back(true);
    if (drawer >= 0) RenderHooks::RemoveOverlayDrawer(drawer);
    drawer = -1;
    view.Forget();
    press.reset();
  }

  void End() {
    if (!page || page->format != AdFormat::Video || page->ended) return;
    page->ended = true;
    Record* r = Find(page->ad);
    ++CountsOf(page->network).completions;
    Log::Info("ad networks: " + Describe(page->network, page->format, page->placement) + " played to its end");
    if (!r) return;
    const bool valid = Settings().Of(r->network).validated;
    Report(*r, [](const AdListener& l) {
      if (l.ended) l.ended();
    });
    Report(*r, [valid](const AdListener& l) {
      if (l.checked) l.checked(valid);
    });
  }

  void Close(bool watched) {
    if (!page) return;
    const AdPage p = *page;
    page.reset();
    AdCounts& c = CountsOf(p.network);
    ++c.closes;
    const bool early = p.format == AdFormat::Video && !p.ended;
    if (early) ++c.earlyCloses;
    Log::Info("ad networks: " + Describe(p.network, p.format, p.placement) + " closed" +
              (p.format == AdFormat::Video ? (watched ? " (watched)" : " before its end (not watched)") : ""));
    GiveBack();
    if (Record* r = Find(p.ad)) {
      r->state = AdState::Shown;
      Report(*r, [watched](const AdListener& l) {
        if (l.closed) l.closed(watched);
      });
      if (r->reloadAfterShow) Load(*r, {});
    }
  }

  void Load(Record& r, std::string error) {
    r.state = AdState::Loading;
    ++CountsOf(r.network).loads;
    loads.push_back({r.id, engine.realTime() + Settings().Of(r.network).loadSeconds, std::move(error)});
  }

  void Tap() {
    if (!page) return;
    ++CountsOf(page->network).taps;
    Log::Info("ad networks: " + Describe(page->network, page->format, page->placement) + " pressed");
    if (Record* r = Find(page->ad))
      Report(*r, [](const AdListener& l) {
        if (l.tapped) l.tapped();
      });
  }

  void Apply(AdPageAction a) {
    if (!page) return;
    switch (a) {
      case AdPageAction::Close: Close(page->format == AdFormat::Page || page->ended); break;
      case AdPageAction::Finish:
        End();
        Close(true);
        break;
      case AdPageAction::Skip: Close(false); break;
      case AdPageAction::Tap: Tap(); break;
    }
  }

  std::string Check(AdPageAction a) const {
    if (!page) return "no ad page is up";
    const bool video = page->format == AdFormat::Video;
    const double left = page->length - (engine.realTime() - page->shownAt);
    switch (a) {
      case AdPageAction::Close:
        if (video && !page->ended && !page->closableEarly)
          return "this video may not be closed before its end (" + std::to_string(static_cast<int>(std::ceil(left))) +
                 " s left)";
        return "";
      case AdPageAction::Finish: return video ? "" : "a page ad has no end to play to; close it";
      case AdPageAction::Skip:
        if (!video) return "only a video is closed before its end; close the page";
        if (page->ended) return "the video has ended; close it";
        if (!page->closableEarly) return page->network + "'s videos may not be closed before their end";
        return "";
      case AdPageAction::Tap: return "";
    }
    return "";
  }

  // What the player presses on the page: a press and its release over the same thing.
  void ReadPointers() {
    if (!page || !hold) return;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const AdPageLayout l = LayOutAdPage(*page, w, h);
    auto hit = [&](Vec2 p) {
      const float y = h - p.y;  // input is y up from the bottom
      if (l.closeShown && l.close.Contains(p.x, y)) return Target::Close;
      if (l.body.Contains(p.x, y)) return Target::Body;
      return Target::None;
    };
    std::optional<Target> clicked;
    if (hold->MousePressed(0)) mouseTarget = hit(hold->mousePosition());
    if (hold->MouseReleased(0)) {
      if (mouseTarget != Target::None && hit(hold->mousePosition()) == mouseTarget) clicked = mouseTarget;
      mouseTarget = Target::None;
    }
    for (const Touch& t : hold->touches()) {
      if (t.phase == TouchPhase::Began) touchTargets[t.fingerId] = hit(t.position);
      if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        auto it = touchTargets.find(t.fingerId);
        if (it != touchTargets.end() && it->second != Target::None && hit(t.position) == it->second && !clicked)
          clicked = it->second;
        if (it != touchTargets.end()) touchTargets.erase(it);
      }
    }
    if (clicked == Target::Close)
      Apply(AdPageAction::Close);
    else if (clicked == Target::Body)
      Apply(AdPageAction::Tap);
  }
};

AdService::AdService() : impl_(std::make_unique<Impl>(Engine::Get())) {}

AdService::~AdService() {
  // The engine goes: the worker stops first, so that nothing more is posted; the page's holds go
  // without telling a game that is already gone.
  impl_->worker.reset();
  if (impl_->drawer >= 0) RenderHooks::RemoveOverlayDrawer(impl_->drawer);
  if (impl_->page) impl_->engine.ReleaseGameClock();
  impl_->hold.reset();
}

AdService* AdService::Current() {
  Engine* e = Engine::Current();
  return e ? e->GetService<AdService>() : nullptr;
}

const AdSettingsRead& AdService::settings() { return impl_->Settings(); }
const AdNetworkSettings& AdService::Settings(std::string_view network) {
  impl_->Name(network);
  return impl_->Settings().Of(network);
}

void AdService::UseSettings(AdSettingsRead read) {
  impl_->settings = std::move(read);
  for (const auto& [name, s] : impl_->settings->networks) impl_->Name(name);
}

void AdService::MarkStarted(std::string_view network, const std::string& id) {
  impl_->Name(network);
  impl_->started[std::string(network)] = id;
  Log::Info("ad networks: " + std::string(network) + " started" + (id.empty() ? "" : " for " + id));
}

bool AdService::started(std::string_view network) const { return impl_->started.count(network) > 0; }

std::vector<std::string> AdService::networks() const { return impl_->names; }

AdId AdService::Create(std::string network, AdFormat format, std::string placement) {
  const AdId id = g_nextAdId++;
  impl_->Name(network);
  Impl::Record r;
  r.id = id;
  r.network = std::move(network);
  r.format = format;
  r.placement = std::move(placement);
  impl_->records.emplace(id, std::move(r));
  return id;
}

void AdService::SetPlacement(AdId ad, std::string placement) {
  if (Impl::Record* r = impl_->Find(ad)) r->placement = std::move(placement);
}

void AdService::Listen(AdId ad, AdListener listener) {
  Impl::Record* r = impl_->Find(ad);
  if (!r) return;
  std::lock_guard lock(r->box->mutex);
  r->box->listener = std::move(listener);
}

void AdService::BindOwner(AdId ad, SceneObject& owner) {
  if (Impl::Record* r = impl_->Find(ad)) r->owner = Ref<SceneObject>(&owner);
}

bool AdService::Load(AdId ad, std::string error) {
  Impl::Record* r = impl_->Find(ad);
  if (!r || r->state == AdState::Loading || r->state == AdState::Showing) return false;
  impl_->Load(*r, std::move(error));
  return true;
}

bool AdService::Show(AdId ad) {
  Impl::Record* r = impl_->Find(ad);
  if (!r) return false;
  const std::string what = Describe(r->network, r->format, r->placement);
  AdCounts& c = impl_->CountsOf(r->network);
  if (r->state != AdState::Ready) {
    ++c.refused;
    Log::Info("ad networks: " + what + " not shown: it is " + AdStateName(r->state) + ", not loaded");
    return false;
  }
  if (impl_->page) {
    ++c.refused;
    Log::Info("ad networks: " + what + " not shown: " + Describe(impl_->page->network, impl_->page->format,
                                                                     impl_->page->placement) +
              " is on the screen");
    return false;
  }
  const AdNetworkSettings& s = impl_->Settings().Of(r->network);
  if (!s.showError.empty()) {
    ++c.refused;
    r->state = AdState::Idle;
    Log::Info("ad networks: " + what + " not shown: " + s.showError);
    impl_->Report(*r, [error = s.showError](const AdListener& l) {
      if (l.showFailed) l.showFailed(error);
    });
    return false;
  }
  r->state = AdState::Showing;
  ++c.shows;
  AdPage p;
  p.ad = ad;
  p.network = r->network;
  p.format = r->format;
  p.placement = r->placement;
  p.shownAt = impl_->engine.realTime();
  p.length = s.videoSeconds;
  p.closableEarly = s.videoClosableEarly;
  impl_->page = p;
  Log::Info("ad networks: " + what + " shown" +
            (r->format == AdFormat::Video ? " for " + SecondsText(s.videoSeconds) + " s" : ""));
  impl_->TakeOver();
  impl_->Report(*r, [](const AdListener& l) {
    if (l.opened) l.opened();
  });
  return true;
}

void AdService::Release(AdId ad) {
  Impl::Record* r = impl_->Find(ad);
  if (!r) return;
  r->box->released = true;
  if (impl_->page && impl_->page->ad == ad) {
    Log::Info("ad networks: " + Describe(r->network, r->format, r->placement) +
              " released while on the screen; its page goes without a close");
    impl_->page.reset();
    impl_->GiveBack();
  }
  impl_->records.erase(ad);
}

void AdService::ReloadAfterShow(AdId ad) {
  if (Impl::Record* r = impl_->Find(ad)) r->reloadAfterShow = true;
}

void AdService::Answer(std::function<void()> report) {
  impl_->Worker().Push([report = std::move(report)](AdWorker&) { report(); });
}

AdState AdService::state(AdId ad) const {
  auto it = impl_->records.find(ad);
  return it == impl_->records.end() ? AdState::Released : it->second.state;
}

std::vector<AdInfo> AdService::ads() const {
  std::vector<AdInfo> out;
  for (const auto& [id, r] : impl_->records) out.push_back({id, r.network, r.format, r.placement, r.state});
  return out;
}

const AdPage* AdService::page() const { return impl_->page ? &*impl_->page : nullptr; }

double AdService::pageSeconds() const {
  return impl_->page ? impl_->engine.realTime() - impl_->page->shownAt : 0.0;
}

std::string AdService::Press(AdPageAction action) {
  std::string why = impl_->Check(action);
  if (!why.empty()) return why;
  if (impl_->press) return "a press is already waiting for the next frame";
  impl_->press = action;
  return "";
}

bool AdService::pressPending() const { return impl_->press.has_value(); }

const std::map<std::string, AdCounts, std::less<>>& AdService::counts() const { return impl_->counts; }

void AdService::Settle() {
  if (impl_->worker) impl_->worker->Settle();
}

void AdService::OnFrameBegin() {
  Impl& m = *impl_;
  // Read at the start of the run, so that what the file holds in vain is said there.
  if (!m.settings) m.Settings();
  // Ads whose owner has gone go with it.
  std::vector<AdId> orphans;
  for (auto& [id, r] : m.records)
    if (r.owner && !*r.owner) orphans.push_back(id);
  for (AdId id : orphans) {
    const Impl::Record& r = m.records.at(id);
    Log::Info("ad networks: " + Describe(r.network, r.format, r.placement) + " released: its owner is gone");
    Release(id);
  }
  // Loads whose latency has passed go to the worker, in the order they were asked for.
  const double now = m.engine.realTime();
  while (!m.loads.empty()) {
    auto due = std::find_if(m.loads.begin(), m.loads.end(), [&](const Impl::PendingLoad& p) {
      return p.due <= now + kTimeSlack;
    });
    if (due == m.loads.end()) break;
    Impl::PendingLoad p = std::move(*due);
    m.loads.erase(due);
    m.StartLoad(p);
  }
  if (m.page && m.page->format == AdFormat::Video && !m.page->ended &&
      now - m.page->shownAt + kTimeSlack >= m.page->length)
    m.End();
  m.ReadPointers();
  if (m.press) {
    const AdPageAction a = *m.press;
    m.press.reset();
    m.Apply(a);
  }
  // The game hears of the page at a frame's start, as it would of another app's page.
  while (!m.focusNews.empty()) {
    const bool focused = m.focusNews.front();
    m.focusNews.pop_front();
    if (!focused) {
      m.engine.BroadcastFocus(false);
      m.engine.BroadcastPause(true);
    } else {
      m.engine.BroadcastPause(false);
      m.engine.BroadcastFocus(true);
    }
  }
}

void AdService::OnFrameEnd() { Settle(); }

}  // namespace eng::sdk
