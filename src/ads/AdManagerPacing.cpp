// What the pacing decided and why, kept for the dump: the gates' inputs, the last interstitial
// attempt and the last page report. Nothing of the pacing itself depends on these records.
#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "core/Engine.h"
#include "prefs/Preferences.h"

namespace {

std::string Str(int v) { return std::to_string(v); }

// A slot past the end reads as 0, which is never an on value (slot k is on at k + 1), so a short
// list is reported as off.
int32_t Slot(const std::vector<int32_t>& list, size_t i) { return i < list.size() ? list[i] : 0; }

// A ShowAd that runs within this of its due time is the scheduled one (the delayed call runs at
// the first frame at or after it).
constexpr float kDueSlack = 0.25f;

}  // namespace

// %g drops trailing zeros: 1.5 gives "1.5 s" and 2 gives "2 s".
std::string AdManager::DelayText(float s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", static_cast<double>(s));
  return buf;
}

// --- Gates

InterstitialGates AdManager::GatesAt(int32_t session, float clock) const {
  // Reads the settings and its arguments and changes nothing, so the dump can ask without
  // disturbing the pacing.
  InterstitialGates g;
  g.SessionCount = session;
  g.AdsStartFromSession = AdsStartFromSession;
  g.clock = clock;
  g.AdStartdelay = static_cast<float>(AdStartdelay);
  g.LastAdShownTime = LastAdShownTime;
  g.AdDelay = static_cast<float>(AdDelay);
  g.AdIndexAtRAdsList = AdIndexAtRAdsList;
  // The index can be -1, and the list can be replaced by a shorter one, so the index is checked
  // before it is used.
  const bool inList = AdIndexAtRAdsList >= 0 && static_cast<size_t>(AdIndexAtRAdsList) < RotationAdsList.size();
  g.code = inList ? RotationAdsList[AdIndexAtRAdsList] : 0;
  // The first closed gate wins, so the order decides the reported reason. With the built-in 60 s
  // start delay and 90 s interval, LastAdShownTime 0 and a valid index, clock 50 gives
  // "startDelay", 70 gives "interval" and 90 leaves all open.
  if (session < AdsStartFromSession)
    g.closedBy = "session";
  else if (clock < g.AdStartdelay)
    g.closedBy = "startDelay";
  else if (!inList)
    g.closedBy = "rotation";
  else if (clock < g.nextAllowedAt())
    g.closedBy = "interval";
  return g;
}

InterstitialGates AdManager::GatesNow() const {
  return GatesAt(eng::Preferences::GetInt(kSessionCountKey, 1), eng::GameTime::now());
}

// --- The last interstitial attempt

void AdManager::RememberShowAd(float delay) {
  const float now = eng::GameTime::now();
  // A call that should have run long ago was cancelled.
  std::erase_if(pendingShowAds_, [now](const PendingShowAd& p) { return p.due + 1.f < now; });
  // The page name is copied now because a later report overwrites reportPage_ while this call is
  // still waiting.
  PendingShowAd p{now + delay, now, reportPage_};
  // Sorted by due time, not by report: a call asked for at 10 s with delay 3 is due at 13 and goes
  // behind one asked for at 11 s with delay 0. Equal times keep their report order.
  // BeginInterstitial relies on this, as it looks only at the front.
  auto at = std::upper_bound(pendingShowAds_.begin(), pendingShowAds_.end(), p,
                             [](const PendingShowAd& a, const PendingShowAd& b) { return a.due < b.due; });
  pendingShowAds_.insert(at, std::move(p));
}

void AdManager::BeginInterstitial(const InterstitialGates& gates) {
  ++InterstitialAttempts;
  InterstitialDecision d;
  // An entry due at 13 is taken by a call at 12.8; a call at 12.5 is too early (13 > 12.75) and is
  // recorded as a direct one, with an empty page.
  if (!pendingShowAds_.empty() && pendingShowAds_.front().due <= gates.clock + kDueSlack) {
    d.page = std::move(pendingShowAds_.front().page);
    d.scheduledAt = pendingShowAds_.front().scheduledAt;
    pendingShowAds_.erase(pendingShowAds_.begin());
  } else {
    d.page.clear();
    d.scheduledAt = gates.clock;
  }
  d.clock = gates.clock;
  d.closedBy = gates.closedBy;
  d.index = gates.AdIndexAtRAdsList;
  d.code = gates.code;
  if (!*gates.closedBy) d.network = AdNetworkName(gates.code);
  // Replaces the whole record, so shownBy starts empty and InterstitialShown has to come after
  // this for its name to stay.
  LastInterstitial = std::move(d);
}

void AdManager::InterstitialShown(int code) {
  LastInterstitial.shownBy = AdNetworkName(code);
  ++InterstitialsShown;
}

// Takes back the name and the count only while the record still names this network; once another
// network's name has replaced it, both stay.
void AdManager::InterstitialShowFailed(int code) {
  if (LastInterstitial.shownBy != AdNetworkName(code)) return;
  LastInterstitial.shownBy.clear();
  --InterstitialsShown;
}

// --- The last report

void AdManager::BeginReport(PageType page, int LvlNo) {
  const std::string_view name = PageTypeName(page);
  // A page value without a name is recorded by its number, as in "page 42".
  reportPage_ = name.empty() ? "page " + Str(static_cast<int>(page)) : std::string(name);
  LastReport.page = reportPage_;
  LastReport.level = LvlNo;
  LastReport.clock = eng::GameTime::now();
  LastReport.actions.clear();
  inReport_ = true;
}

// Text arriving while no report runs is dropped, so LastReport holds only what was done during the
// report itself.
void AdManager::Did(std::string action) {
  if (inReport_) LastReport.actions.push_back(std::move(action));
}

void AdManager::NoAdOnPage(size_t slot) {
  if (inReport_)
    Did("no interstitial: AdInPages[" + Str(static_cast<int>(slot)) + "] is " + Str(Slot(AdInPages, slot)) +
        ", on is " + Str(static_cast<int>(slot) + 1));
}

// --- Dump

nlohmann::json AdManagerPacingDump(const AdManager& a) {
  nlohmann::json j;
  // The gates are worked out at the moment of the dump, while "last" keeps the values of the
  // attempt, so the two can differ.
  const InterstitialGates g = a.GatesNow();
  j["gates"] = {
      {"SessionCount", g.SessionCount},
      {"AdsStartFromSession", g.AdsStartFromSession},
      {"clock", g.clock},
      {"AdStartdelay", g.AdStartdelay},
      {"LastAdShownTime", g.LastAdShownTime},
      {"AdDelay", g.AdDelay},
      {"nextAllowedAt", g.nextAllowedAt()},
      {"AdIndexAtRAdsList", g.AdIndexAtRAdsList},
      {"code", g.code},
      {"network", std::string(AdNetworkName(g.code))},
      {"closedBy", g.closedBy},
      {"open", !*g.closedBy},
  };
  j["AdInPages"] = a.AdInPages;
  j["MenuAdInPages"] = a.MenuAdInPages;
  j["RotationAdsList"] = a.RotationAdsList;
  j["RotationVideoAdsList"] = a.RotationVideoAdsList;
  j["delays"] = {{"LsAdDelay", a.LsAdDelay},   {"LcAdDelay", a.LcAdDelay},
                 {"LfAdDelay", a.LfAdDelay},   {"PreLfAdDelay", a.PreLfAdDelay},
                 {"PopUpDelayTime", a.PopUpDelayTime}};
  j["PlayServicesStartFrom"] = a.PlayServicesStartFrom;
  j["DailyRewardStartFromSessionCount"] = a.DailyRewardStartFromSessionCount;
  const InterstitialDecision& d = a.LastInterstitial;
  j["last"] = {{"page", d.page},         {"scheduledAt", d.scheduledAt}, {"clock", d.clock},
               {"closedBy", d.closedBy}, {"index", d.index},             {"code", d.code},
               {"network", d.network},   {"shownBy", d.shownBy},         {"shown", !d.shownBy.empty()}};
  j["sessionPopUp"] = a.LastSessionPopUp;
  j["preload"] = a.LastPreload;
  j["attempts"] = a.InterstitialAttempts;
  j["shown"] = a.InterstitialsShown;
  j["report"] = {{"page", a.LastReport.page},
                 {"level", a.LastReport.level},
                 {"clock", a.LastReport.clock},
                 {"actions", a.LastReport.actions}};
  return j;
}
