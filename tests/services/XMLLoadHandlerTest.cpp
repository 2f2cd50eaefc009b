// The remote-configuration reader against real files: a copy of the bundled host in a temporary
// folder, read through file URLs, with documents broken in every way the reader must survive.
#include "services/XMLLoadHandler.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "ads/AdManager.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"
#include "services/FileUrlFetcher.h"
#include "state/GameStatics.h"
#include "state/PersistAcrossScenes.h"
#include "ui/Texture.h"

namespace fs = std::filesystem;
using eng::Log;
using eng::LogLevel;
using eng::Preferences;

namespace {

// Reads files through the real file fetcher; with `hold` set, each fetch waits until the test
// releases it, so arrival order is the test's.
struct GatedFetcher : RemoteFetcher {
  // A request that was made but not answered. The reader holds the same RemoteFetch, so finishing
  // it here is what the reader sees arrive.
  struct Pending {
    std::string url;
    bool picture;
    std::shared_ptr<RemoteFetch> fetch;
  };
  FileUrlFetcher files;
  bool hold = false;
  // Records every URL in order whether held or not, while `pending` grows only with `hold` set.
  // Tests clear it to leave start-up requests out of their counts.
  std::vector<std::string> requested;
  std::vector<Pending> pending;

  std::shared_ptr<RemoteFetch> FetchText(const std::string& url) override { return Fetch(url, false); }
  std::shared_ptr<RemoteFetch> FetchPicture(const std::string& url) override { return Fetch(url, true); }

  // Both kinds of request pass through here. With `hold` off the file fetcher's answer is handed
  // straight back; with it on the caller gets an unfinished fetch that waits for Release.
  std::shared_ptr<RemoteFetch> Fetch(const std::string& url, bool picture) {
    requested.push_back(url);
    if (!hold) return picture ? files.FetchPicture(url) : files.FetchText(url);
    auto f = std::make_shared<RemoteFetch>();
    pending.push_back({url, picture, f});
    return f;
  }
  // Completes the first held fetch whose URL ends with `suffix` as the file says.
  bool Release(const std::string& suffix) {
    // Takes the oldest match, so a suffix shared by several held URLs releases them in request
    // order. The file is read now and not when it was requested. Erasing invalidates the iterator,
    // which is why the function returns straight after it; false means that nothing held matched.
    for (auto it = pending.begin(); it != pending.end(); ++it) {
      if (!it->url.ends_with(suffix)) continue;
      auto real = it->picture ? files.FetchPicture(it->url) : files.FetchText(it->url);
      // Failures are passed on as well, so releasing a URL with no file behind it delivers a
      // failed download.
      if (real->failed())
        it->fetch->Fail(real->error());
      else if (it->picture)
        it->fetch->Finish(real->picture());
      else
        it->fetch->Finish(real->text());
      pending.erase(it);
      return true;
    }
    return false;
  }
  size_t Requests(const std::string& suffix) const {
    return std::count_if(requested.begin(), requested.end(), [&](const std::string& u) { return u.ends_with(suffix); });
  }
};

// Ignores every request except that it counts InitAdTypes, which the SetInitialAdIndex probe reads
// to see whether the reader got as far as setting up the ad types.
struct FakeNetworks : AdNetworks {
  int inits = 0;
  void InitAdTypes() override { ++inits; }
  void SetEngineAdsFallbacks(bool, bool) override {}
  void RearmInterstitialFallback() override {}
  void RequestInterstitial(int) override {}
  void ShowInterstitial(int) override {}
  void RequestRewardedVideo(int) override {}
  void ShowRewardedVideo(int) override {}
};

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every string replacement must find its text: a case that changes nothing tests nothing.
std::string Edit(std::string doc, const std::vector<std::pair<std::string, std::string>>& edits) {
  // Edits apply in order, each to the first occurrence in the text as already changed. An empty
  // replacement deletes the text, and renaming an element takes two edits, one for each tag.
  for (const auto& [from, to] : edits) {
    const size_t at = doc.find(from);
    EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" in the document";
    if (at != std::string::npos) doc.replace(at, from.size(), to);
  }
  return doc;
}

class XMLLoadHandlerTest : public ::testing::Test {
 public:
  XMLLoadHandlerTest() {
    Log::SetQuiet(true);
    Preferences::OpenInMemory();
    ResetStatics();
    // The process id and the test's name keep test programs running side by side out of each
    // other's files; a leftover of the same name is removed before copying.
    host = fs::temp_directory_path() / ("xml_load_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(host);
    fs::copy(fs::path(SNIPER_DATA_DIR) / "remote", host, fs::copy_options::recursive);
    fetcher = std::make_shared<GatedFetcher>();
  }
  ~XMLLoadHandlerTest() override {
    // Must come first. The engine is the first member and would otherwise be destroyed last, after
    // the networks and the recording fields that its objects reach through pointers and lambdas
    // capturing `this`.
    engine.reset();
    Log::SetQuiet(false);
    ResetStatics();
    Preferences::Close();
    std::error_code ec;
    fs::remove_all(host, ec);
  }

  std::string HostUrl() const { return FileUrlFetcher::UrlOf(host.string()); }
  std::string Url(const std::string& rel) const { return HostUrl() + "/ads2018/" + rel; }
  // Changes the test's copy of the host, never the bundled data. The temporary stream closes with
  // the statement, so the file is complete on return.
  void Write(const std::string& rel, const std::string& text) const {
    std::ofstream(host / "ads2018" / rel, std::ios::binary) << text;
  }

  // The start-up scene's two service objects, created together; the first frame starts them.
  void Create(bool start = true, GameResolution resolution = GameResolution::LandScape) {
    {
      // The batch ends with the inner braces, before the first frame, so both objects start
      // together and with all links set.
      eng::Engine::Batch batch(*engine);
      auto* a = engine->CreateObject("AdManager");
      a->AddComponent<PersistAcrossScenes>();
      ads = a->AddComponent<AdManager>();
      ads->ConfigHostUrl = HostUrl();
      ads->Game_Resolution = resolution;
      ads->networks = &networks;
      // Reads the field at each call, so a test can go offline and back online after the objects
      // exist.
      ads->links.internetReachable = [this] { return online; };
      auto* x = engine->CreateObject("XMLLoadHandler");
      x->AddComponent<PersistAcrossScenes>();
      xml = x->AddComponent<XMLLoadHandler>();
      xml->fetcher = fetcher;
      xml->links.setIsFBAdsOn = [this](int32_t v) { fbOn = v; };
      xml->links.setFBInterstitialID = [this](const std::string& id) { fbNormal = id; };
      xml->links.setFBRewardedID = [this](const std::string& id) { fbRewarded = id; };
      xml->links.welcomePageActive = [this] { return welcomeShowing; };
      xml->links.openMenuScene = [this](float wait, bool fromXml) { menuOpens.push_back({wait, fromXml}); };
      xml->links.loadDummyUrls = [this] { ++dummyUrlCalls; };
      xml->links.showMenuAdPicture = [this](const std::shared_ptr<eng::ui::Texture2D>& t) { menuAdPicture = t; };
      // The view counts as created once createMGList has been called, so the reader sees the
      // effect of its own call, as it would in the game.
      xml->links.isCreatedMGList = [this] { return !mgListCounts.empty(); };
      xml->links.createMGList = [this](int count) {
        mgListCounts.push_back(count);
        // Counts the pictures present at the moment of the call; counted afterwards, a tile that
        // came late would hide a view built too early.
        tilesArrivedAtCreate = std::count_if(ads->MgImgList.begin(), ads->MgImgList.end(), [](auto& s) { return s != nullptr; });
      };
    }
    // Without the first frame nothing has been requested yet, so a test can still change fields
    // that start-up reads or overwrites.
    if (!start) return;
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step(1.0 / 60);
  }
  // A fresh engine and fresh records, for the next case of a table.
  void TearDownEngine() {
    // Returns the records to the values they have at the start of a test. It leaves `online`,
    // `welcomeShowing`, the fetcher's `hold`, the preferences and the files under `host` as they
    // are, so a case that changes one of these must set it again itself. The raw pointers are
    // cleared because their objects went with the old engine.
    engine.reset();
    ResetStatics();
    engine = std::make_unique<eng::Engine>();
    ads = nullptr;
    xml = nullptr;
    // Assigned in place, so the address that Create hands to AdManager stays valid.
    networks = FakeNetworks();
    fbOn = -1;
    fbNormal = fbRewarded = "built-in";
    menuOpens.clear();
    dummyUrlCalls = 0;
    menuAdPicture.reset();
    mgListCounts.clear();
    tilesArrivedAtCreate = -1;
    fetcher->requested.clear();
    fetcher->pending.clear();
  }
  // Frames until every download the first frame started has arrived (tiles come one a frame).
  void Settle() { Frames(30); }
  // The two service objects, with the fetching of the host's files skipped (offline at the first
  // frame), for cases that hand the reader a document of their own.
  void CreateIdle(GameResolution resolution = GameResolution::LandScape) {
    // The first frame finds no network and gives up on both files, so no late arrival can
    // overwrite a test's own document. Going back online afterwards lets pictures listed in that
    // document be requested.
    online = false;
    Create(true, resolution);
    online = true;
  }
  // A fresh reading of `doc` as the common file (the loading routine's steps after the fetch).
  void ReadCommon(const std::string& doc) { xml->ApplyCommonConfig(doc); }
  // The text is handed over directly; its URL is what matters, because relative picture and page
  // links resolve against the ads2018 folder it names.
  void ReadFeed(const std::string& doc) {
    Write("Test.xml", doc);
    xml->ApplyFeed(doc, Url("Test.xml"));
  }

  std::unique_ptr<eng::Engine> engine = std::make_unique<eng::Engine>();
  fs::path host;
  std::shared_ptr<GatedFetcher> fetcher;
  FakeNetworks networks;
  AdManager* ads = nullptr;
  XMLLoadHandler* xml = nullptr;
  bool online = true;
  bool welcomeShowing = false;
  // -1, like "built-in" below, is a value no test document supplies, so it shows that the link was
  // never called.
  int32_t fbOn = -1;
  std::string fbNormal = "built-in", fbRewarded = "built-in";
  struct MenuOpen {
    float wait;
    bool fromXml;
  };
  std::vector<MenuOpen> menuOpens;
  int dummyUrlCalls = 0;
  std::shared_ptr<eng::ui::Texture2D> menuAdPicture;
  std::vector<int> mgListCounts;
  // -1 until createMGList is called, which keeps "never built" apart from "built with no
  // pictures".
  long tilesArrivedAtCreate = -1;
};

// ------------------------------------------------------------------------------------------------
// The common file

// Every value differs from the built-in one, so each item shows whether it was read.
const std::string kGood = R"(<?xml version="1.0" encoding="utf-8"?>
<GameData>
  <PopUpLvls RateInLvls="3_7_12" ShareInLvls="5_10" Unlockupgradevideo="2_4"/>
  <Coins RateCoins="500" ShareCoins="300"/>
  <FBAds On="1" Normal="111_222" Rewarded="333_444"/>
  <AdType RotationType="2_4_3" RotationRewardType="4_2"/>
  <Desc RateDesc="Rate us" ShareDesc="Share us"/>
  <Addelay lcaddelay="1.5" lfaddelay="2.5" prelfdelay="0.5" upldelay="4.5" Addelay="60" AdStartdelay="45"/>
  <shareLink urlFB="https://example.test/share"/>
  <AdIn pages="1_2_3_4_5_6" MenuAdInPages="1_1_0_1_0" startFrom="2" moregames="1" IsMenuAdOnlyOnce="0"/>
  <Notification><Reminder after="24"/></Notification>
  <Dialyreward startFrom="3"/>
  <PlayServices startFrom="4"/>
</GameData>
)";

using V = std::vector<int32_t>;

// One probe per item, in reading order: true when the item holds the value of kGood.
struct Probe {
  // Cases name the item they stop at by this text, so the two must match exactly.
  const char* item;
  std::function<bool(const XMLLoadHandlerTest&)> read;
};
// The order of the entries is part of the test: cases compare positions in this list to decide
// which items must have been read and which must not. A new item belongs at the point where the
// reader reaches it, and its value in kGood must differ from the built-in one.
std::vector<Probe> Probes() {
  return {
        {"RateInLvls", [](auto& t) { return t.ads->RatingPopInLevels == V{3, 7, 12}; }},
        {"ShareInLvls", [](auto& t) { return t.ads->SharingPopInLevels == V{5, 10}; }},
        {"Unlockupgradevideo", [](auto& t) { return t.ads->Watchvideoupgradelevelcomplete == V{2, 4}; }},
        {"RateCoins", [](auto& t) { return t.ads->RateCoins == 500; }},
        {"ShareCoins", [](auto& t) { return t.ads->ShareCoins == 300; }},
        {"On", [](auto& t) { return t.fbOn == 1; }},
        {"Normal", [](auto& t) { return t.fbNormal == "111_222"; }},
        {"Rewarded", [](auto& t) { return t.fbRewarded == "333_444"; }},
        {"RotationType", [](auto& t) { return t.ads->RotationAdsList == V{2, 4, 3}; }},
        {"RotationRewardType", [](auto& t) { return t.ads->RotationVideoAdsList == V{4, 2}; }},
        {"RateDesc", [](auto& t) { return t.ads->RateDesc == "Rate us"; }},
        {"ShareDesc", [](auto& t) { return t.ads->ShareDesc == "Share us"; }},
        {"lcaddelay", [](auto& t) { return t.ads->LcAdDelay == 1.5f; }},
        {"lfaddelay", [](auto& t) { return t.ads->LfAdDelay == 2.5f; }},
        {"prelfdelay", [](auto& t) { return t.ads->PreLfAdDelay == 0.5f; }},
        {"upldelay", [](auto& t) { return t.ads->LsAdDelay == 4.5f && t.ads->UpgradeAdDelay == 4.5f; }},
        {"Addelay", [](auto& t) { return t.ads->AdDelay == 60; }},
        {"AdStartdelay", [](auto& t) { return t.ads->AdStartdelay == 45 && t.ads->LastAdShownTime == -60.f; }},
        {"urlFB", [](auto& t) { return t.ads->ShareUrl == "https://example.test/share"; }},
        {"pages", [](auto& t) { return t.ads->AdInPages == V{1, 2, 3, 4, 5, 6}; }},
        {"MenuAdInPages", [](auto& t) { return t.ads->MenuAdInPages == V{1, 1, 0, 1, 0}; }},
        {"startFrom", [](auto& t) { return t.ads->AdsStartFromSession == 2; }},
        {"moregames", [](auto& t) { return t.ads->IsMoreGamesOn == 1; }},
        {"IsMenuAdOnlyOnce", [](auto& t) { return t.ads->IsMenuAdOnlyOnce == 0; }},
        {"SetInitialAdIndex", [](auto& t) { return t.networks.inits == 1; }},
        {"Dialyreward", [](auto& t) { return t.ads->DailyRewardStartFromSessionCount == 3; }},
        {"PlayServices", [](auto& t) { return t.ads->PlayServicesStartFrom == 4; }},
        {"IsXmlDataLoaded", [](auto& t) { return t.xml->IsXmlDataLoaded; }},
  };
}

TEST_F(XMLLoadHandlerTest, AGoodDocumentSetsEveryItemAndTheLoadedFlagLast) {
  // Starts from built-in values with nothing fetched, so whatever the probes find comes from the
  // document given below.
  CreateIdle();
  fetcher->requested.clear();
  Log::Capture log;
  ReadCommon(kGood);
  for (const Probe& p : Probes()) EXPECT_TRUE(p.read(*this)) << p.item;
  EXPECT_EQ(xml->commonStatus, "read");
  // The rotations restart on the new lists: AdMob first, the video list's Audience Network first.
  EXPECT_EQ(ads->AdIndexAtRAdsList, 0);
  EXPECT_EQ(ads->AdIndexAtVideoRAdsList, 0);
  std::vector<std::string> errors;
  for (const auto& l : log.lines())
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  // The reader logs ordinary progress at error level, so these three lines are expected. Comparing
  // the whole list makes any further error line fail the test.
  EXPECT_EQ(errors, (std::vector<std::string>{"implement code", "------------------------ loaded",
                                               "---------- ReadingXmlData ------------"}));
}

// The document is read item by item, and the first bad item ends the reading. Everything before it
// stays applied, everything after it keeps the built-in value, and the loaded flag stays false
// because it is set last. Each case breaks one item and checks both sides of the break.
TEST_F(XMLLoadHandlerTest, ABadItemStopsTheReadingKeepingWhatCameBeforeIt) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    // The reader's stop line names the element and attribute; this names the probe, and several
    // entries differ, such as "Dialyreward" for its startFrom.
    const char* stopsAt;  // the probe of the item that stops the reading
    const char* logged;   // part of the stop line
    std::function<bool(const XMLLoadHandlerTest&)> partial = nullptr;  // what the stopped item holds
  };
  // Numbers in a list are stored one by one as they are read. "3_x_12" stores 3, fails at value 2
  // and never reaches 12. "5__10" has an empty second value and "2_4_" an empty third. Level lists
  // are emptied first, but pages are written into fixed slots: "2_x" sets slot 0 to 2 and leaves
  // 0, 0, 4, 0, 6 behind it. 2147483648 is one past the largest 32-bit integer, and 1e39 is beyond
  // the range of a float.
  const std::vector<Case> cases = {
      {"no PopUpLvls", {{R"(<PopUpLvls RateInLvls="3_7_12" ShareInLvls="5_10" Unlockupgradevideo="2_4"/>)", ""}},
       "RateInLvls", "PopUpLvls: element missing"},
      {"no RateInLvls", {{R"(RateInLvls="3_7_12")", ""}}, "RateInLvls", "PopUpLvls RateInLvls: attribute missing",
       [](auto& t) { return t.ads->RatingPopInLevels.empty(); }},
      {"empty RateInLvls", {{R"(RateInLvls="3_7_12")", R"(RateInLvls="")"}}, "RateInLvls", "PopUpLvls RateInLvls: value 1",
       [](auto& t) { return t.ads->RatingPopInLevels.empty(); }},
      {"a word in RateInLvls", {{R"(RateInLvls="3_7_12")", R"(RateInLvls="3_x_12")"}}, "RateInLvls", "value 2",
       [](auto& t) { return t.ads->RatingPopInLevels == V{3}; }},
      {"two underscores", {{R"(ShareInLvls="5_10")", R"(ShareInLvls="5__10")"}}, "ShareInLvls", "value 2",
       [](auto& t) { return t.ads->SharingPopInLevels == V{5}; }},
      {"a trailing underscore", {{R"(Unlockupgradevideo="2_4")", R"(Unlockupgradevideo="2_4_")"}}, "Unlockupgradevideo",
       "value 3", [](auto& t) { return t.ads->Watchvideoupgradelevelcomplete == V{2, 4}; }},
      {"coins in words", {{R"(RateCoins="500")", R"(RateCoins="five hundred")"}}, "RateCoins", "Coins RateCoins"},
      {"coins with a space", {{R"(RateCoins="500")", R"(RateCoins=" 500")"}}, "RateCoins", "Coins RateCoins"},
      {"coins past 32 bits", {{R"(ShareCoins="300")", R"(ShareCoins="2147483648")"}}, "ShareCoins", "Coins ShareCoins"},
      {"decimal coins", {{R"(ShareCoins="300")", R"(ShareCoins="12.5")"}}, "ShareCoins", "Coins ShareCoins"},
      {"On is a word", {{R"(On="1")", R"(On="yes")"}}, "On", "FBAds On"},
      {"On 1 without Normal", {{R"(Normal="111_222")", ""}}, "Normal", "FBAds Normal: attribute missing"},
      {"On 1 without Rewarded", {{R"(Rewarded="333_444")", ""}}, "Rewarded", "FBAds Rewarded: attribute missing"},
      {"a word in RotationType", {{R"(RotationType="2_4_3")", R"(RotationType="2_4_three")"}}, "RotationType", "value 3",
       [](auto& t) { return t.ads->RotationAdsList == V{2, 4}; }},
      {"no RotationRewardType", {{R"(RotationRewardType="4_2")", ""}}, "RotationRewardType",
       "AdType RotationRewardType: attribute missing"},
      {"no Desc", {{R"(<Desc RateDesc="Rate us" ShareDesc="Share us"/>)", ""}}, "RateDesc", "Desc: element missing"},
      {"a decimal comma", {{R"(lcaddelay="1.5")", R"(lcaddelay="1,5")"}}, "lcaddelay", "Addelay lcaddelay"},
      {"not a number", {{R"(upldelay="4.5")", R"(upldelay="nan")"}}, "upldelay", "Addelay upldelay"},
      {"an infinite delay", {{R"(prelfdelay="0.5")", R"(prelfdelay="1e39")"}}, "prelfdelay", "Addelay prelfdelay"},
      {"seconds with a unit", {{R"(Addelay="60")", R"(Addelay="60s")"}}, "Addelay", "Addelay Addelay"},
      {"no AdStartdelay", {{R"( AdStartdelay="45")", ""}}, "AdStartdelay", "Addelay AdStartdelay: attribute missing",
       [](auto& t) { return t.ads->LastAdShownTime == -90.f; }},
      {"no shareLink", {{R"(<shareLink urlFB="https://example.test/share"/>)", ""}}, "urlFB", "shareLink: element missing"},
      {"seven pages", {{R"(pages="1_2_3_4_5_6")", R"(pages="1_2_3_4_5_6_7")"}}, "pages", "value 7 has no slot (6 slots)",
       [](auto& t) { return t.ads->AdInPages == V{1, 2, 3, 4, 5, 6}; }},
      {"a bad page", {{R"(pages="1_2_3_4_5_6")", R"(pages="2_x")"}}, "pages", "AdIn pages: value 2",
       [](auto& t) { return t.ads->AdInPages == V{2, 0, 0, 4, 0, 6}; }},
      {"six menu-ad pages", {{R"(MenuAdInPages="1_1_0_1_0")", R"(MenuAdInPages="0_1_1_1_1_1")"}}, "MenuAdInPages",
       "value 6 has no slot (5 slots)", [](auto& t) { return t.ads->MenuAdInPages == V{0, 1, 1, 1, 1} && t.menuOpens.empty(); }},
      {"no startFrom", {{R"( startFrom="2" moregames)", " moregames"}}, "startFrom", "AdIn startFrom: attribute missing"},
      {"moregames in words", {{R"(moregames="1")", R"(moregames="on")"}}, "moregames", "AdIn moregames"},
      {"IsMenuAdOnlyOnce decimal", {{R"(IsMenuAdOnlyOnce="0")", R"(IsMenuAdOnlyOnce="0.0")"}}, "IsMenuAdOnlyOnce",
       "AdIn IsMenuAdOnlyOnce"},
      {"no Dialyreward", {{R"(<Dialyreward startFrom="3"/>)", ""}}, "Dialyreward", "Dialyreward: element missing"},
      {"PlayServices without startFrom", {{R"(<PlayServices startFrom="4"/>)", "<PlayServices/>"}}, "PlayServices",
       "PlayServices startFrom: attribute missing"},
      {"PlayServices in words", {{R"(<PlayServices startFrom="4"/>)", R"(<PlayServices startFrom="four"/>)"}},
       "PlayServices", "PlayServices startFrom"},
  };
  const std::vector<Probe> probes = Probes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Values left by the previous case would satisfy probes that must fail here, so each case
    // starts with a new engine.
    TearDownEngine();
    CreateIdle();
    Log::Capture log;
    ReadCommon(Edit(kGood, c.edits));
    const auto stop = std::find_if(probes.begin(), probes.end(), [&](const Probe& p) { return std::string(p.item) == c.stopsAt; });
    // Catches a misspelt item name, which would otherwise make every probe count as read before
    // the stop.
    ASSERT_NE(stop, probes.end());
    // The stopped item itself is checked neither way, since it may be partly filled. With seven
    // pages the six slots already equal the good document's, so its probe holds although the
    // reading stopped there; `partial` covers such cases.
    for (auto p = probes.begin(); p != probes.end(); ++p) {
      if (p < stop) {
        EXPECT_TRUE(p->read(*this)) << p->item << " was read before the stop";
      } else if (p > stop) {
        EXPECT_FALSE(p->read(*this)) << p->item << " comes after the stop";
      }
    }
    if (c.partial) {
      EXPECT_TRUE(c.partial(*this)) << "what the stopped item holds";
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("---------- ReadingXmlData stopped at ")));
    EXPECT_TRUE(log.Contains(c.logged)) << "stop line naming " << c.logged;
    EXPECT_TRUE(xml->commonStatus.starts_with("stopped: ")) << xml->commonStatus;
    EXPECT_FALSE(xml->IsXmlDataLoaded);
  }
}

// Whether the text fails to parse or parses into something else, the reader ends at its first
// element, PopUpLvls, with no item applied and no main node kept. The progress lines appear in
// both situations; the loading error appears just for text that is refused as XML.
TEST_F(XMLLoadHandlerTest, DocumentsThatAreNotTheConfigurationChangeNothing) {
  // A well-formed document 100,000 elements deep. Handling that used a stack frame for each level
  // could run out of stack, so this must come back as an ordinary wrong document.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  struct Case {
    const char* name;
    std::string body;
    // True for text the parser turns down. An XHTML page or a feed is well-formed and just has the
    // wrong root, so it is false for those.
    bool parseError;
  };
  // The binary case passes its length of 16 because the bytes contain zeros that would end a plain
  // C string. The size case puts as many spaces as the cap allows between the tags, which makes
  // the whole document 21 bytes too long.
  const std::vector<Case> cases = {
      {"empty body", "", true},
      {"truncated", kGood.substr(0, kGood.find("<AdType") + 20), true},
      {"cut inside the declaration", "<?xml vers", true},
      {"an HTML error page", "<!DOCTYPE html><html><head><title>404 Not Found</title></head><body><h1>Not Found</h1><hr>"
                             "<p>The requested URL was not found on this server.</p></body></html>", true},
      {"an XHTML page", "<html><body><p>Service Unavailable</p></body></html>", false},
      {"the wrong root", Edit(kGood, {{"<GameData>", "<GameConfig>"}, {"</GameData>", "</GameConfig>"}}), false},
      {"the root nested one level down", "<Root>" + kGood.substr(kGood.find("<GameData>")) + "</Root>", false},
      {"a feed instead", ReadText(fs::path(SNIPER_DATA_DIR) / "remote/ads2018/Action.xml"), false},
      {"deep nesting", deep, false},
      {"two roots", "<GameData/><GameData/>", true},
      {"binary bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), true},
      {"over the size cap", "<GameData>" + std::string(XMLLoadHandler::kMaxXmlBytes, ' ') + "</GameData>", true},
  };
  const std::vector<Probe> probes = Probes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDownEngine();
    CreateIdle();
    Log::Capture log;
    ReadCommon(c.body);
    for (const Probe& p : probes) EXPECT_FALSE(p.read(*this)) << p.item;
    EXPECT_EQ(log.Contains(LogLevel::Error, "----------------Error loading :\n"), c.parseError);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "------------------------ loaded"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "---------- ReadingXmlData ------------"));
    EXPECT_TRUE(log.Contains("stopped at PopUpLvls: element missing"));
    EXPECT_FALSE(xml->MainNode);
  }
}

// Departures from the sample that must still read to the end. The outer check on the loaded flag
// proves that nothing stopped the reading, and `holds` checks the one thing that the variation
// changes.
TEST_F(XMLLoadHandlerTest, DocumentVariationsThatAreStillGood) {
  struct Case {
    const char* name;
    std::string body;
    std::function<bool(const XMLLoadHandlerTest&)> holds;
  };
  // With FBAds off each 4 leaves both rotations: 2, 4, 3 becomes 2, 3, and 4, 2 becomes 2. With
  // the element absent the network counts as on and the lists stay whole. "2_3" fills the first
  // two page slots and leaves 0, 4, 0, 6 in the others. Without a PlayServices element the value
  // is 0, while the same element without startFrom stops the reading.
  const std::vector<Case> cases = {
      {"a UTF-8 byte-order mark", "\xEF\xBB\xBF" + kGood, [](auto& t) { return t.ads->RateCoins == 500; }},
      {"no FBAds: the network is on and a 4 stays",
       Edit(kGood, {{R"(<FBAds On="1" Normal="111_222" Rewarded="333_444"/>)", ""}}),
       [](auto& t) { return t.fbOn == 1 && t.fbNormal == "built-in" && t.fbRewarded == "built-in" &&
                            t.ads->RotationAdsList == V{2, 4, 3} && t.ads->RotationVideoAdsList == V{4, 2}; }},
      {"FBAds off: every 4 goes and the placements are not read",
       Edit(kGood, {{R"(<FBAds On="1" Normal="111_222" Rewarded="333_444"/>)", R"(<FBAds On="0"/>)"}}),
       [](auto& t) { return t.fbOn == 0 && t.fbNormal == "built-in" && t.ads->RotationAdsList == V{2, 3} &&
                            t.ads->RotationVideoAdsList == V{2}; }},
      {"pages 2_3 writes two slots", Edit(kGood, {{R"(pages="1_2_3_4_5_6")", R"(pages="2_3")"}}),
       [](auto& t) { return t.ads->AdInPages == V{2, 3, 0, 4, 0, 6}; }},
      {"no MenuAdInPages", Edit(kGood, {{R"(MenuAdInPages="1_1_0_1_0")", ""}}),
       [](auto& t) { return t.ads->MenuAdInPages == V{1, 0, 0, 0, 0}; }},
      {"no optional AdIn values", Edit(kGood, {{R"(moregames="1" IsMenuAdOnlyOnce="0")", ""}}),
       [](auto& t) { return t.ads->IsMoreGamesOn == 0 && t.ads->IsMenuAdOnlyOnce == 1; }},
      {"no PlayServices", Edit(kGood, {{R"(<PlayServices startFrom="4"/>)", ""}}),
       [](auto& t) { return t.ads->PlayServicesStartFrom == 0; }},
      {"no Notification", Edit(kGood, {{R"(<Notification><Reminder after="24"/></Notification>)", ""}}),
       [](auto& t) { return t.ads->DailyRewardStartFromSessionCount == 3; }},
      {"elements in another order, unknown ones beside",
       Edit(kGood, {{R"(<Coins RateCoins="500" ShareCoins="300"/>)", ""},
                    {"</GameData>", R"(<Extra x="1"/><Coins RateCoins="500" ShareCoins="300"/></GameData>)"}}),
       [](auto& t) { return t.ads->RateCoins == 500 && t.ads->ShareCoins == 300; }},
      {"the first of two elements counts",
       Edit(kGood, {{"</GameData>", R"(<Coins RateCoins="1" ShareCoins="1"/></GameData>)"}}),
       [](auto& t) { return t.ads->RateCoins == 500; }},
      {"negative and extreme integers", Edit(kGood, {{R"(Addelay="60")", R"(Addelay="-2147483648")"}}),
       [](auto& t) { return t.ads->AdDelay == INT32_MIN; }},
      {"texts with entities", Edit(kGood, {{R"(RateDesc="Rate us")", R"(RateDesc="Rate &amp; win &lt;500&gt;")"}}),
       [](auto& t) { return t.ads->RateDesc == "Rate & win <500>"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDownEngine();
    CreateIdle();
    ReadCommon(c.body);
    EXPECT_TRUE(xml->IsXmlDataLoaded) << xml->commonStatus;
    EXPECT_TRUE(c.holds(*this));
  }
}

// The reader opens the menu itself only if all three hold: the first MenuAdInPages value is 0, the
// welcome page is not showing, and the gift key is exactly "true". Each refused case breaks one of
// them.
TEST_F(XMLLoadHandlerTest, TheMenuOpensFromTheReaderOnlyWhenNothingIsLeftToWaitFor) {
  struct Case {
    const char* name;
    const char* menuAdInPages;  // null: no attribute
    bool welcome;
    const char* gift;  // null: no key
    bool opens;
  };
  const std::vector<Case> cases = {
      {"no menu ad on the menu page", "0_1_1", false, "true", true},
      {"a menu ad on the menu page", "1_0_0", false, "true", false},
      {"the welcome page is showing", "0_1_1", true, "true", false},
      {"the gift not taken", "0_1_1", false, nullptr, false},
      {"the gift key not \"true\"", "0_1_1", false, "1", false},
      {"no MenuAdInPages", nullptr, false, "true", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDownEngine();
    // Clears the gift key of the case before, which the new engine alone would not do.
    Preferences::DeleteAll();
    if (c.gift) Preferences::SetString(XMLLoadHandler::kWelcomeGiftKey, c.gift);
    welcomeShowing = c.welcome;
    CreateIdle();
    Log::Capture log;
    // A null entry removes the attribute. The built-in first value is 1, so the menu then waits
    // for a menu ad just as it does for "1_0_0".
    ReadCommon(Edit(kGood, {{R"(MenuAdInPages="1_1_0_1_0")",
                             c.menuAdInPages ? std::string("MenuAdInPages=\"") + c.menuAdInPages + "\"" : ""}}));
    ASSERT_TRUE(xml->IsXmlDataLoaded);
    ASSERT_EQ(menuOpens.size(), c.opens ? 1u : 0u);
    EXPECT_EQ(log.Contains("xml load handler call menuscene medu ad disabled case"), c.opens);
    if (c.opens) {
      EXPECT_EQ(menuOpens[0].wait, 0.f);
      EXPECT_TRUE(menuOpens[0].fromXml);
    }
  }
}

// ------------------------------------------------------------------------------------------------
// Fetching

TEST_F(XMLLoadHandlerTest, TheBundledHostConfiguresTheGameAndFillsTheFeed) {
  // Takes the gift out of the way, so the one menu opening checked further down depends on the
  // first menu-ad picture alone.
  Preferences::SetString(XMLLoadHandler::kWelcomeGiftKey, "true");
  Log::Capture log;
  Create();
  // Both addresses are built at start-up from ConfigHostUrl, so they are known before either file
  // has been read.
  EXPECT_EQ(ads->AllCommonUrl, Url("allcomman.xml"));
  EXPECT_EQ(ads->MenuAdUrl, Url("Action.xml"));
  Settle();
  EXPECT_TRUE(xml->IsXmlDataLoaded) << xml->commonStatus;
  EXPECT_EQ(xml->feedStatus, "read");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "------------------------XML Reader Start"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "------------------------MenuAdXML Reader Start"));
  EXPECT_EQ(ads->AdInPages, (V{1, 2, 0, 4, 0, 6}));
  EXPECT_EQ(fbOn, 1);

  // This game's own element gives the first menu ad; its own entry in the list is left out.
  const std::string store = "https://play.google.com/store/apps/details?id=com.sniperstrike.";
  EXPECT_EQ(ads->MenuAdLinkTo, (std::vector<std::string>{store + "commando", store + "desert", store + "streetracer",
                                                          store + "candymatch", store + "truckdriver"}));
  EXPECT_EQ(ads->MenuAdImgLink[0], Url("menuads/commando.png"));
  EXPECT_EQ(ads->MenuAdImgLink[1], Url("menuads/desert.jpg"));
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "----------found same identifier"));
  EXPECT_EQ(ads->MgLink, Url("pages/moregames.html"));
  EXPECT_EQ(ads->ExitLink, Url("pages/exit.html"));
  EXPECT_EQ(dummyUrlCalls, 1);

  // Every picture, PNG and JPEG, has arrived; the first went onto the menu-ad page.
  ASSERT_EQ(ads->MenuAdTextures.size(), 5u);
  for (const auto& t : ads->MenuAdTextures) EXPECT_NE(t, nullptr);
  // The second picture is a JPEG, so a real width here shows that both formats were decoded.
  EXPECT_EQ(ads->MenuAdTextures[1]->width(), 480);
  EXPECT_EQ(menuAdPicture, ads->MenuAdTextures[0]);
  EXPECT_EQ(ads->CurrentMenuAdIndex, 0);
  EXPECT_TRUE(log.Contains("------------- MenuAdDownloaded Index=0:::MenuadinPages=1"));
  ASSERT_EQ(menuOpens.size(), 1u);  // the menu waited for this picture

  // Nine tiles: the one of this game is gone, and the desert picture serves two tiles.
  ASSERT_EQ(ads->MgLinkToList.size(), 9u);
  EXPECT_EQ(std::count_if(ads->MgLinkToList.begin(), ads->MgLinkToList.end(),
                          [](const std::string& l) { return l.find("com.sniperstrike.city") != std::string::npos; }),
            0);
  // The same sprite object and not an equal copy; the next check confirms that the shared picture
  // was requested once.
  EXPECT_EQ(ads->MgImgList.front(), ads->MgImgList.back());
  EXPECT_EQ(fetcher->Requests("moregames/desert.png"), 1u);
  EXPECT_EQ(ads->MgImgList.front()->pivot.x, 0.f);
  EXPECT_EQ(mgListCounts, (std::vector<int>{9}));
  // All nine were there when the view was asked for, so it was not built early and filled in
  // later.
  EXPECT_EQ(tilesArrivedAtCreate, 9);
}

// Three pictures are listed here, against five in the landscape run on the same feed, so only the
// element for the game's own orientation is read.
TEST_F(XMLLoadHandlerTest, APortraitGameTakesThePortraitMenuAds) {
  Create(true, GameResolution::Portrait);
  Settle();
  ASSERT_EQ(ads->MenuAdImgLink.size(), 3u);
  EXPECT_EQ(ads->MenuAdImgLink[1], Url("menuads/desert_portrait.jpg"));
  EXPECT_EQ(ads->MenuAdTextures[1]->height(), 480);
}

// Offline, no request goes out at all; with the files gone, both requests go out and fail. Either
// way each of the two files logs its line, hence the count of two, and the built-in lists and
// links survive.
TEST_F(XMLLoadHandlerTest, WithoutANetworkOrAFileNothingIsRead) {
  struct Case {
    const char* name;
    bool online;
    bool removeFiles;
    const char* logged;
    const char* status;
  };
  // The case that deletes files has to stay last, because the host folder is not restored between
  // cases.
  const std::vector<Case> cases = {
      {"no network", false, false, "No Internet Connection to get XML data", "no network"},
      {"the request fails", true, true, "---------- error DoSomething", "request failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDownEngine();
    fetcher->requested.clear();
    if (c.removeFiles) {
      fs::remove(host / "ads2018" / "allcomman.xml");
      fs::remove(host / "ads2018" / "Action.xml");
    }
    online = c.online;
    Log::Capture log;
    // Not started yet, so the links can be given recognisable values before the first frame, when
    // the reader runs.
    Create(false);
    ads->MgLink = "built-in more games";
    ads->ExitLink = "";
    Frames(5);
    EXPECT_EQ(log.Count(c.logged), 2u);
    EXPECT_EQ(fetcher->requested.size(), c.online ? 2u : 0u);
    EXPECT_EQ(xml->commonStatus, c.status);
    EXPECT_EQ(xml->feedStatus, c.status);
    EXPECT_FALSE(xml->IsXmlDataLoaded);
    EXPECT_EQ(ads->RotationAdsList, (V{1, 2, 3}));
    EXPECT_TRUE(ads->MenuAdImgLink.empty());
    EXPECT_TRUE(ads->MgImgLinkList.empty());
    EXPECT_EQ(ads->MgLink, "built-in more games");
    EXPECT_EQ(ads->ExitLink, "");
    EXPECT_EQ(dummyUrlCalls, 0);
  }
}

TEST_F(XMLLoadHandlerTest, TheTwoFilesMayArriveInEitherOrder) {
  fetcher->hold = true;
  Create();
  // Both files are requested in the first frame, neither waiting for the other.
  ASSERT_EQ(fetcher->pending.size(), 2u);
  // The feed first: its first picture sees the built-in menu-ad switch of the menu page.
  Log::Capture log;
  ASSERT_TRUE(fetcher->Release("Action.xml"));
  Frames(2);
  EXPECT_EQ(xml->feedStatus, "read");
  ASSERT_TRUE(fetcher->Release("menuads/commando.png"));
  Frames(2);
  EXPECT_TRUE(log.Contains("------------- MenuAdDownloaded Index=0:::MenuadinPages=1"));
  EXPECT_FALSE(xml->IsXmlDataLoaded);
  // The configuration arrives after the feed and its first picture have been dealt with, and is
  // still read in full.
  ASSERT_TRUE(fetcher->Release("allcomman.xml"));
  Frames(2);
  EXPECT_TRUE(xml->IsXmlDataLoaded);
}

// ------------------------------------------------------------------------------------------------
// The feed

const std::string kStore = "https://store.test/";

std::string Feed(const std::string& body) { return "<games>\n" + body + "\n</games>"; }
// One relative and one absolute address, so a test that reads both pages covers both ways of
// resolving a link.
std::string Common() { return R"(<common MgLink="pages/moregames.html" exitLink="https://pages.test/exit"/>)"; }
// LandScape matches the default orientation of Create and CreateIdle; the reader stops if the
// element for its orientation is absent, so feeds without menu ads still need an empty one.
std::string Ads(const std::string& attrs) { return "<LandScape " + attrs + "/>"; }
// Writes the attribute pair for number k, such as mimg2 and linkto2. The trailing space lets
// several pairs be joined into one element.
std::string Ad(int k, const std::string& picture, const std::string& game) {
  return "mimg" + std::to_string(k) + "=\"menuads/" + picture + "\" linkto" + std::to_string(k) + "=\"" + kStore + game + "\" ";
}
std::string Tile(int k, const std::string& picture, const std::string& game) {
  return "mgImgLink" + std::to_string(k) + "=\"moregames/" + picture + "\" mgLinkto" + std::to_string(k) + "=\"" + kStore +
         game + "\" ";
}

// An ad is listed when it has a picture, its link is new, and it does not lead to this game.
// Skipped ads leave no hole: numbers 1, 3 and 9 become entries 0, 1 and 2. The element named after
// the game comes before the numbered ads, but without a picture it is skipped even though it has a
// link.
TEST_F(XMLLoadHandlerTest, MenuAdsAreListedOnceEachAndNeverForThisGame) {
  struct Case {
    const char* name;
    std::string feed;
    std::vector<std::string> links;  // MenuAdLinkTo, without the store prefix
    bool sameIdentifierWarning = false;
  };
  const std::string own = std::string(kApplicationIdentifier);
  const std::vector<Case> cases = {
      {"the identifier element leads",
       Feed("<" + own + R"( mimg="menuads/commando.png" linkto=")" + kStore + R"(commando" MgLink="a" exitLink="b"/>)" +
            Ads(Ad(1, "desert.jpg", "desert"))),
       {"commando", "desert"}},
      {"the identifier element links to this game",
       Feed("<" + own + R"( mimg="menuads/city.png" linkto=")" + kStore + own + R"(" MgLink="a" exitLink="b"/>)" +
            Ads(Ad(1, "desert.jpg", "desert"))),
       {"desert"}, true},
      {"an orientation ad links to this game",
       Feed(Common() + Ads(Ad(1, "city.png", own) + Ad(2, "desert.jpg", "desert"))), {"desert"}, true},
      {"two ads with one link", Feed(Common() + Ads(Ad(1, "desert.jpg", "desert") + Ad(2, "truckdriver.jpg", "desert"))),
       {"desert"}},
      {"a gap in the numbering", Feed(Common() + Ads(Ad(1, "desert.jpg", "desert") + Ad(3, "farmlife.jpg", "farmlife") +
                                                     Ad(9, "taptower.jpg", "taptower"))),
       {"desert", "farmlife", "taptower"}},
      {"an empty picture URL is not listed",
       Feed(Common() + Ads(R"(mimg1="" linkto1=")" + kStore + R"(ghost" )" + Ad(2, "desert.jpg", "desert"))), {"desert"}},
      {"the identifier element without mimg",
       Feed("<" + own + R"( linkto=")" + kStore + R"(commando" MgLink="a" exitLink="b"/>)" +
            Ads(Ad(1, "desert.jpg", "desert") + Ad(2, "farmlife.jpg", "farmlife"))),
       {"desert", "farmlife"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDownEngine();
    CreateIdle();
    Log::Capture log;
    ReadFeed(c.feed);
    Frames(3);
    std::vector<std::string> links;
    // Every link in these feeds begins with the store prefix; a shorter one would make substr
    // throw.
    for (const std::string& l : ads->MenuAdLinkTo) links.push_back(l.substr(kStore.size()));
    EXPECT_EQ(links, c.links);
    // Picture and link are paired by index, so the two lists must stay the same length whatever
    // was skipped.
    EXPECT_EQ(ads->MenuAdImgLink.size(), ads->MenuAdLinkTo.size());
    EXPECT_EQ(log.Contains(LogLevel::Warning, "----------found same identifier"), c.sameIdentifierWarning);
    // Every listed picture was fetched and has arrived.
    EXPECT_EQ(fetcher->requested.size(), c.links.size());
    for (const auto& t : ads->MenuAdTextures) EXPECT_NE(t, nullptr);
    EXPECT_EQ(xml->feedStatus, "read");
  }
}

TEST_F(XMLLoadHandlerTest, TheFirstMenuAdComesAloneAndTheOthersOnlyAfterIt) {
  fetcher->hold = true;
  Create();
  // Forgets the two start-up files without answering them. They stay unread, so the feed below is
  // the only source of menu ads.
  fetcher->pending.clear();
  fetcher->requested.clear();
  ReadFeed(Feed(Common() + Ads(Ad(1, "desert.jpg", "desert") + Ad(2, "missing.png", "farmlife") +
                               Ad(3, "taptower.jpg", "taptower"))));
  // The first picture is requested alone; the two others follow once it has arrived.
  EXPECT_EQ(fetcher->requested, (std::vector<std::string>{Url("menuads/desert.jpg")}));
  ASSERT_TRUE(fetcher->Release("desert.jpg"));
  Frames(2);
  ASSERT_EQ(fetcher->pending.size(), 2u);
  // The others arrive in any order; the one that fails leaves its slot empty.
  Log::Capture log;
  ASSERT_TRUE(fetcher->Release("taptower.jpg"));
  Frames(2);
  ASSERT_TRUE(fetcher->Release("missing.png"));
  Frames(2);
  EXPECT_TRUE(log.Contains("menuAd not loaded="));
  EXPECT_TRUE(ads->MenuAdTextures[0] && !ads->MenuAdTextures[1] && ads->MenuAdTextures[2]);
  // The rotation skips the empty slot and wraps.
  std::vector<int> shown{ads->CurrentMenuAdIndex};
  for (int i = 0; i < 3; ++i) {
    ads->SetCurrentMenuAdIndex();
    shown.push_back(ads->CurrentMenuAdIndex);
  }
  // From slot 0 the first advance passes the empty slot 1 and lands on 2, the next wraps to 0, and
  // the third reaches 2 again.
  EXPECT_EQ(shown, (std::vector<int>{0, 2, 0, 2}));
}

// The later pictures wait for the first to arrive, so when it fails they are not requested. The
// current index stays at -1 and the menu is not opened from here, even though the second ad's file
// exists.
TEST_F(XMLLoadHandlerTest, AFirstMenuAdThatFailsHoldsBackTheRest) {
  CreateIdle();
  Log::Capture log;
  ReadFeed(Feed(Common() + Ads(Ad(1, "missing.png", "desert") + Ad(2, "farmlife.jpg", "farmlife"))));
  Frames(5);
  EXPECT_EQ(fetcher->requested.size(), 1u);
  EXPECT_TRUE(log.Contains("---- LoadMenuAd Index=0"));
  EXPECT_TRUE(log.Contains("menuAd not loaded="));
  EXPECT_EQ(ads->CurrentMenuAdIndex, -1);
  EXPECT_TRUE(menuOpens.empty());
}

// Ads are listed as they are read, and the entries made before the stop remain. The pages and the
// picture requests come after the listing, so a feed that stops leaves the links alone and fetches
// nothing.
TEST_F(XMLLoadHandlerTest, AFeedThatStopsKeepsWhatItListed) {
  struct Case {
    const char* name;
    std::string feed;
    const char* logged;
    // In the first case the ad is listed before the reader looks for the pages, so 1 remains. In
    // the third, the first ad is complete and the second stops on its missing link, so 1 remains
    // again.
    size_t listed;     // MenuAdImgLink entries left
    bool pagesSet;     // MgLink and ExitLink read, LoadDummyUrls called
  };
  const std::string own = std::string(kApplicationIdentifier);
  const std::vector<Case> cases = {
      {"neither the identifier element nor common", Feed(Ads(Ad(1, "desert.jpg", "desert"))),
       "stopped at the pages: neither", 1, false},
      {"no orientation element", Feed(Common() + "<Portrait " + Ad(1, "desert.jpg", "desert") + "/>"),
       "stopped at LandScape: element missing", 0, false},
      {"an ad without its link", Feed(Common() + Ads(Ad(1, "desert.jpg", "desert") + R"(mimg2="menuads/farmlife.jpg")")),
       "stopped at LandScape linkto2: attribute missing", 1, false},
      {"the identifier element without linkto", Feed("<" + own + R"( mimg="menuads/commando.png"/>)" + Common()),
       "attribute missing", 0, false},
      {"not XML", "<games><LandScape", "stopped at LandScape: element missing", 0, false},
      {"an HTML page", "<!DOCTYPE html><html><body>502 Bad Gateway<br></body></html>", "stopped at LandScape", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDownEngine();
    CreateIdle();
    ads->MgLink = "built-in";
    ads->ExitLink = "";
    Log::Capture log;
    ReadFeed(c.feed);
    Frames(3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << xml->feedStatus;
    EXPECT_TRUE(xml->feedStatus.starts_with("stopped: "));
    EXPECT_EQ(ads->MenuAdImgLink.size(), c.listed);
    EXPECT_TRUE(fetcher->requested.empty()) << "no picture is fetched";
    EXPECT_EQ(ads->MgLink, "built-in");
    EXPECT_EQ(dummyUrlCalls, 0);
  }
}

// A tile needs both attributes with the same number; half a pair is skipped and the next number is
// still read. In the fourth-number case tiles 1 and 3 lead to this game, one of them with a longer
// path, and both go, which leaves tiles 2 and 4 as entries 0 and 1.
TEST_F(XMLLoadHandlerTest, TilesPairPictureAndLinkByNumber) {
  struct Case {
    const char* name;
    std::string tiles;
    std::vector<std::string> links;     // MgLinkToList without the store prefix
    std::vector<std::string> pictures;  // picture file names, by tile
  };
  const std::string own = std::string(kApplicationIdentifier);
  const std::vector<Case> cases = {
      {"in order", Tile(1, "desert.png", "desert") + Tile(2, "farmlife.png", "farmlife"), {"desert", "farmlife"},
       {"desert.png", "farmlife.png"}},
      {"a gap in the numbering", Tile(1, "desert.png", "desert") + Tile(3, "farmlife.png", "farmlife") +
                                     Tile(10, "taptower.png", "taptower"),
       {"desert", "farmlife", "taptower"}, {"desert.png", "farmlife.png", "taptower.png"}},
      {"a picture without its link",
       Tile(1, "desert.png", "desert") + R"(mgImgLink2="moregames/city.png" )" + Tile(3, "farmlife.png", "farmlife"),
       {"desert", "farmlife"}, {"desert.png", "farmlife.png"}},
      {"a link without its picture",
       R"(mgLinkto1=")" + kStore + R"(ghost" )" + Tile(2, "farmlife.png", "farmlife"), {"farmlife"}, {"farmlife.png"}},
      {"this game's tile anywhere", Tile(1, "city.png", own) + Tile(2, "desert.png", "desert") +
                                         Tile(3, "city.png", "x/" + own) + Tile(4, "farmlife.png", "farmlife"),
       {"desert", "farmlife"}, {"desert.png", "farmlife.png"}},
      {"an eleventh tile is not read", [] {
         std::string t;
         // Eleven different links with one picture: the result ends at game10, so numbers above
         // ten are ignored and a repeated picture does not merge tiles.
         for (int k = 1; k <= 11; ++k) t += Tile(k, "desert.png", "game" + std::to_string(k));
         return t;
       }(),
       {"game1", "game2", "game3", "game4", "game5", "game6", "game7", "game8", "game9", "game10"},
       std::vector<std::string>(10, "desert.png")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDownEngine();
    CreateIdle();
    ReadFeed(Feed(Common() + Ads("") + "<moregames " + c.tiles + "/>"));
    Frames(3);
    std::vector<std::string> links, pictures;
    for (const std::string& l : ads->MgLinkToList) links.push_back(l.substr(kStore.size()));
    for (const std::string& p : ads->MgImgLinkList) pictures.push_back(fs::path(p).filename().string());
    EXPECT_EQ(links, c.links);
    EXPECT_EQ(pictures, c.pictures);
    // The view is requested exactly once, with the number of tiles left after the skipped ones are
    // gone.
    EXPECT_EQ(mgListCounts, (std::vector<int>{static_cast<int>(c.links.size())}));
    for (const auto& s : ads->MgImgList) EXPECT_NE(s, nullptr);
  }
}

TEST_F(XMLLoadHandlerTest, TheMoreGamesViewIsBuiltOnceEveryTileHasArrivedOrFailed) {
  fetcher->hold = true;
  Create();
  // Drops the held start-up files so that Release matches nothing but this feed's pictures.
  fetcher->pending.clear();
  Log::Capture log;
  // Tile 2 fails, tile 3 repeats tile 1's picture, tile 4 comes last.
  ReadFeed(Feed(Common() + Ads("") + "<moregames " + Tile(1, "desert.png", "a") + Tile(2, "missing.png", "b") +
                Tile(3, "desert.png", "c") + Tile(4, "farmlife.png", "d") + "/>"));
  EXPECT_EQ(dummyUrlCalls, 1);
  // Tiles are fetched one after another, so the second request exists only after the first has
  // been answered. A failure moves the chain on just as an arrival does.
  for (const char* next : {"desert.png", "missing.png"}) {
    ASSERT_TRUE(fetcher->Release(next)) << next;
    Frames(2);
    EXPECT_TRUE(mgListCounts.empty()) << "built before the last tile";
  }
  // The failed tile did not stop the chain; the repeated picture was not fetched again.
  EXPECT_TRUE(log.Contains("XMLLoadHandler DownloadImg error 1111="));
  EXPECT_EQ(fetcher->Requests("desert.png"), 1u);
  // Tile 3 took its picture from tile 1 without a request, so the chain has moved past it. The
  // download in progress is for entry 3, and the index already points behind it.
  EXPECT_EQ(xml->NextMGIndex, 4);
  ASSERT_TRUE(fetcher->Release("farmlife.png"));
  Frames(2);
  EXPECT_EQ(mgListCounts, (std::vector<int>{4}));
  // Four tiles are announced but three pictures exist; the failed one keeps its place as an empty
  // entry.
  EXPECT_EQ(tilesArrivedAtCreate, 3);
  EXPECT_EQ(ads->MgImgList[2], ads->MgImgList[0]);
  EXPECT_EQ(ads->MgImgList[1], nullptr);
  EXPECT_TRUE(xml->moreGamesViewRequested());
}

TEST_F(XMLLoadHandlerTest, ASecondReadingIsNotFilledByTheDownloadsOfTheFirst) {
  fetcher->hold = true;
  Create();
  fetcher->pending.clear();
  ReadFeed(Feed(Common() + Ads(Ad(1, "desert.jpg", "desert")) + "<moregames " + Tile(1, "desert.png", "a") + "/>"));
  // Replaces the lists while the first reading's pictures are still on their way. Both readings
  // have one ad and one tile, so a late picture would fit the new slot by index; it has to be
  // dropped because it belongs to the earlier reading.
  ReadFeed(Feed(Common() + Ads(Ad(1, "farmlife.jpg", "farmlife")) + "<moregames " + Tile(1, "farmlife.png", "b") + "/>"));
  ASSERT_TRUE(fetcher->Release("desert.jpg"));
  ASSERT_TRUE(fetcher->Release("desert.png"));
  Frames(2);
  EXPECT_EQ(ads->MenuAdTextures[0], nullptr);
  EXPECT_EQ(ads->MgImgList[0], nullptr);
  EXPECT_TRUE(mgListCounts.empty());
  ASSERT_TRUE(fetcher->Release("farmlife.jpg"));
  ASSERT_TRUE(fetcher->Release("farmlife.png"));
  Frames(2);
  EXPECT_NE(ads->MenuAdTextures[0], nullptr);
  EXPECT_NE(ads->MgImgList[0], nullptr);
  // One call: the first reading's tile, once it arrived, did not trigger the view.
  EXPECT_EQ(mgListCounts, (std::vector<int>{1}));
}

// A link without a picture makes no tile, so the element is found but the view is not built. Pages
// and menu ads do not depend on the tiles and are still handed over.
TEST_F(XMLLoadHandlerTest, MoreGamesWithoutPicturesStillHandsOverThePagesAndTheMenuAds) {
  CreateIdle();
  ReadFeed(Feed(Common() + Ads(Ad(1, "desert.jpg", "desert")) + R"(<moregames mgLinkto1="x"/>)"));
  Frames(3);
  EXPECT_TRUE(xml->MoreGamesNode);
  EXPECT_TRUE(ads->MgImgList.empty());
  EXPECT_TRUE(mgListCounts.empty());
  EXPECT_EQ(dummyUrlCalls, 1);
  EXPECT_EQ(ads->MgLink, Url("pages/moregames.html"));
  EXPECT_EQ(ads->ExitLink, "https://pages.test/exit");
  EXPECT_EQ(fetcher->requested, (std::vector<std::string>{Url("menuads/desert.jpg")}));
}

TEST_F(XMLLoadHandlerTest, IsFoundMGLinkAnswersOnlyForArrivedPictures) {
  // Not started, so the lists set by hand below are not touched by a reading.
  Create(false);
  ads->MgImgLinkList = {"a", "b", "a", "a"};
  ads->MgImgList = {nullptr, nullptr, nullptr, nullptr};
  EXPECT_EQ(xml->IsFoundMGLink(3), -1);
  ads->MgImgList[2] = eng::ui::Sprite::Create(std::make_shared<eng::ui::Texture2D>(2, 2));
  // Entries 0, 2 and 3 share one address and only 2 has its picture, so both 3 and 0 answer 2: the
  // search covers later entries as well as earlier ones. Entry 1 has an address of its own and
  // gets -1, and index 4 lies past the list, which is logged and also answered with -1.
  EXPECT_EQ(xml->IsFoundMGLink(3), 2);
  EXPECT_EQ(xml->IsFoundMGLink(0), 2);
  EXPECT_EQ(xml->IsFoundMGLink(1), -1);
  Log::Capture log;
  EXPECT_EQ(xml->IsFoundMGLink(4), -1);
  EXPECT_TRUE(log.Contains("XMLLoadHandler IsFoundMGLink error =index 4"));
}

// ------------------------------------------------------------------------------------------------
// Addresses

TEST(XMLLoadHandlerUrls, RelativeLinksResolveAgainstTheFeed) {
  struct Case {
    const char* base;
    const char* ref;
    const char* resolved;
  };
  // A relative link replaces the last segment of the feed's path, and the feed's query is dropped
  // while the link's own fragment stays. Extra ".." steps stop at the root. A leading slash keeps
  // the host, a double slash keeps just the scheme, and a link with a scheme of its own is
  // returned as it is. If the base is no URL, the link also comes back unchanged.
  const Case cases[] = {
      {"file:///h/ads2018/Action.xml", "menuads/a.png", "file:///h/ads2018/menuads/a.png"},
      {"file:///h/ads2018/Action.xml", "./menuads/a.png", "file:///h/ads2018/menuads/a.png"},
      {"file:///h/ads2018/Action.xml", "../index.html", "file:///h/index.html"},
      {"file:///h/ads2018/Action.xml", "../../../../x.png", "file:///x.png"},
      {"file:///h/ads2018/Action.xml", "/top.png", "file:///top.png"},
      {"https://cdn.test:8443/ads2018/Action.xml?v=3", "pages/exit.html#top", "https://cdn.test:8443/ads2018/pages/exit.html#top"},
      {"https://cdn.test/ads2018/Action.xml", "/other/p.png", "https://cdn.test/other/p.png"},
      {"https://cdn.test/ads2018/Action.xml", "//img.test/p.png", "https://img.test/p.png"},
      {"https://cdn.test", "p.png", "https://cdn.test/p.png"},
      {"https://cdn.test/a/", "b/../c/.", "https://cdn.test/a/c/"},
      {"https://cdn.test/ads2018/Action.xml", "https://elsewhere.test/p.jpg", "https://elsewhere.test/p.jpg"},
      {"https://cdn.test/ads2018/Action.xml", "market://details?id=com.x", "market://details?id=com.x"},
      {"https://cdn.test/ads2018/Action.xml", "", ""},
      {"", "menuads/a.png", "menuads/a.png"},
      {"not a url", "menuads/a.png", "menuads/a.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(XMLLoadHandler::ResolveUrl(c.base, c.ref), c.resolved) << c.base << " + " << c.ref;
}

TEST(FileUrlFetcherTest, OnlyLocalFileUrlsArePaths) {
  struct Case {
    const char* url;
    std::optional<std::string> path;
  };
  // Escapes are decoded, so %2F becomes a slash in the path, while query and fragment are cut off.
  // A host is accepted only when empty or localhost. Incomplete or invalid escapes and an encoded
  // zero byte give no path at all.
  const Case cases[] = {
      {"file:///data/remote/a.xml", "/data/remote/a.xml"},
      {"FILE:///a.xml", "/a.xml"},
      {"file://localhost/a.xml", "/a.xml"},
      {"file:///a%20b/c%2Fd.xml", "/a b/c/d.xml"},
      {"file:///a.xml?v=2#x", "/a.xml"},
      {"file://otherhost/a.xml", std::nullopt},
      {"file:a.xml", std::nullopt},
      {"https://cdn.test/a.xml", std::nullopt},
      {"file:///a%2", std::nullopt},
      {"file:///a%zz", std::nullopt},
      {"file:///a%00b", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FileUrlFetcher::PathOf(c.url), c.path) << c.url;
  // The round trip covers a space, a percent sign and a non-ASCII letter, which UrlOf must escape
  // so that PathOf returns the same path.
  EXPECT_EQ(FileUrlFetcher::PathOf(FileUrlFetcher::UrlOf("/tmp/a b%/ü.xml")), "/tmp/a b%/ü.xml");
}

TEST(FileUrlFetcherTest, RefusalsNameTheUrlAndTheReason) {
  Log::SetQuiet(true);
  const fs::path dir = fs::temp_directory_path() / "file_url_fetcher_test";
  fs::create_directories(dir);
  std::ofstream(dir / "page.html") << "<html></html>";
  std::ofstream(dir / "big.xml") << std::string(2000, 'x');
  FileUrlFetcher f;
  // Set before the table is built, because the requests are made while its entries are
  // initialised. The 2000-byte file is over this limit and the 13-byte page is under it.
  f.maxTextBytes = 1000;
  struct Case {
    std::shared_ptr<RemoteFetch> fetch;
    const char* reason;
  };
  const Case cases[] = {
      {f.FetchText("https://cdn.test/a.xml"), "not a file URL"},
      {f.FetchText(FileUrlFetcher::UrlOf((dir / "none.xml").string())), "no such file"},
      {f.FetchText(FileUrlFetcher::UrlOf(dir.string())), "no such file"},
      {f.FetchText(FileUrlFetcher::UrlOf((dir / "big.xml").string())), "2000 bytes is over the limit of 1000"},
      {f.FetchPicture(FileUrlFetcher::UrlOf((dir / "page.html").string())), "not a PNG or JPEG picture"},
  };
  for (const Case& c : cases) {
    // No frame is stepped in this test, so each fetch has to be finished by the time the call
    // returns.
    EXPECT_TRUE(c.fetch->isDone());
    EXPECT_TRUE(c.fetch->failed());
    EXPECT_NE(c.fetch->error().find(c.reason), std::string::npos) << c.fetch->error();
  }
  // The same page that was refused as a picture is accepted as text, so the refusal concerned its
  // content and not the file.
  auto ok = f.FetchText(FileUrlFetcher::UrlOf((dir / "page.html").string()));
  EXPECT_FALSE(ok->failed());
  EXPECT_EQ(ok->text(), "<html></html>");
  fs::remove_all(dir);
  Log::SetQuiet(false);
}

// ------------------------------------------------------------------------------------------------
// Dump

TEST_F(XMLLoadHandlerTest, TheDumpShowsHowFarEachFileGot) {
  // The section must be registered before Build is called, or the dump would not contain it.
  RegisterXMLLoadHandlerDump();
  Create();
  Settle();
  const nlohmann::json d = eng::StateDump::Build()["XMLLoadHandler"];
  EXPECT_EQ(d["instance"], true);
  EXPECT_EQ(d["IsXmlDataLoaded"], true);
  EXPECT_EQ(d["commonStatus"], "read");
  EXPECT_EQ(d["feedStatus"], "read");
  EXPECT_EQ(d["menuAdPictures"].size(), 5u);
  EXPECT_EQ(d["tilePictures"].size(), 9u);
  EXPECT_EQ(d["moreGamesViewRequested"], true);
  EXPECT_EQ(d["ExitLink"], Url("pages/exit.html"));
}

}  // namespace
