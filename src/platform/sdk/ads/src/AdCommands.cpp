/*
 * Lets scripts press the ad page and puts the ads into the state dump. RegisterAdCommands gives
 * ScriptCommands a handler that turns one word into a page action, and gives StateDump a function
 * that builds a JSON picture of the networks, their counts and the page. Both ask
 * AdService::Current on each call and keep nothing between calls, so they follow whichever engine
 * is current and answer sensibly when there is none.
 */
#include "sdk/ads/AdCommands.h"

#include "AdPageView.h"
#include "core/ScriptCommands.h"
#include "sdk/ads/AdService.h"

namespace eng::sdk {

namespace {

// Success only means that Press took the action; the page reacts at the next frame's start. A
// refusal passes on Press's reason after the word that was given.
CommandResult AdCommand(const std::vector<std::string>& args) {
  static const std::pair<const char*, AdPageAction> kActions[] = {{"close", AdPageAction::Close},
                                                                  {"finish", AdPageAction::Finish},
                                                                  {"skip", AdPageAction::Skip},
                                                                  {"tap", AdPageAction::Tap}};
  if (args.size() != 1) return CommandResult::Fail("usage: ad close|finish|skip|tap");
  AdService* s = AdService::Current();
  if (!s) return CommandResult::Fail("ad: no ad service in this engine");
  for (const auto& [word, action] : kActions) {
    if (args[0] != word) continue;
    std::string why = s->Press(action);
    if (!why.empty()) return CommandResult::Fail("ad " + args[0] + ": " + why);
    CommandResult r;
    // The service is looked up again on each poll instead of being captured, because it may have
    // gone with its engine by then. No service counts as done, so a script never waits on a press
    // that nobody will carry out.
    r.untilDone = [] {
      AdService* now = AdService::Current();
      return !now || !now->pressPending();
    };
    return r;
  }
  return CommandResult::Fail("ad: expected close, finish, skip or tap, not \"" + args[0] + "\"");
}

nlohmann::json SettingsJson(const AdNetworkSettings& s) {
  nlohmann::json placements = nlohmann::json::object();
  for (const auto& [name, format] : s.placements) placements[name] = AdFormatName(format);
  return {{"fillRate", s.fillRate},   {"loadSeconds", s.loadSeconds},   {"loadError", s.loadError},
          {"videoSeconds", s.videoSeconds}, {"videoClosableEarly", s.videoClosableEarly},
          {"supported", s.supported}, {"showError", s.showError},       {"validated", s.validated},
          {"seed", s.seed},           {"placements", placements}};
}

nlohmann::json Dump() {
  nlohmann::json j = nlohmann::json::object();
  AdService* s = AdService::Current();
  if (!s) {
    j["service"] = nullptr;
    return j;
  }
  // This may be the first use of the settings, in which case asking for them reads the files, so a
  // dump taken before the first frame shows the real values too.
  const AdSettingsRead& read = s->settings();
  j["settings"] = {{"sources", read.sources}, {"ignored", read.ignored}};
  if (const AdPage* p = s->page()) {
    j["page"] = {{"network", p->network},
                 {"format", AdFormatName(p->format)},
                 {"placement", p->placement},
                 {"seconds", s->pageSeconds()},
                 {"length", p->format == AdFormat::Video ? p->length : 0.0},
                 {"ended", p->ended},
                 {"closableEarly", p->closableEarly},
                 {"countdown", CountdownText(*p, s->pageSeconds())}};
  } else {
    j["page"] = nullptr;
  }
  nlohmann::json networks = nlohmann::json::object();
  const std::vector<AdInfo> ads = s->ads();
  for (const std::string& name : s->networks()) {
    nlohmann::json n;
    bool pageLoaded = false, videoLoaded = false, showing = false;
    int loading = 0;
    for (const AdInfo& a : ads) {
      if (a.network != name) continue;
      // The conditional picks which flag to set: a ready page sets pageLoaded and leaves
      // videoLoaded as it was.
      if (a.state == AdState::Ready) (a.format == AdFormat::Page ? pageLoaded : videoLoaded) = true;
      if (a.state == AdState::Loading) ++loading;
      if (a.state == AdState::Showing) showing = true;
    }
    const auto c = s->counts().find(name);
    // A network that was started or named in the settings but has no counts yet is dumped with
    // zeros, so its entry has the same keys as the others.
    const AdCounts counts = c == s->counts().end() ? AdCounts{} : c->second;
    n["started"] = s->started(name);
    n["pageLoaded"] = pageLoaded;
    n["videoLoaded"] = videoLoaded;
    n["loading"] = loading;
    n["showing"] = showing;
    n["loads"] = counts.loads;
    n["fills"] = counts.fills;
    n["failures"] = counts.failures;
    n["shows"] = counts.shows;
    n["refused"] = counts.refused;
    n["closes"] = counts.closes;
    n["earlyCloses"] = counts.earlyCloses;
    n["completions"] = counts.completions;
    n["taps"] = counts.taps;
    // For a network the settings do not name, Of gives the built-in values, so this shows what is
    // in force and not only what a file said.
    n["settings"] = SettingsJson(read.Of(name));
    networks[name] = n;
  }
  j["networks"] = networks;
  return j;
}

}  // namespace

void RegisterAdCommands() {
  ScriptCommands::Register("ad", "ad close|finish|skip|tap", AdCommand);
  StateDump::Register("ads", Dump);
}

}  // namespace eng::sdk
