// The hand-over from the start-up scene to the menu: AdManager's first start, the welcome page,
// the wait for the configuration or the first menu-ad picture, and the single load of the menu;
// with the real configuration reader on the bundled files, whose arrival each case times itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "ads/AdManager.h"
#include "ads/KeepAliveOnLoad.h"
#include "ads/WelcomePageHandler.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/SystemInfo.h"
#include "prefs/Preferences.h"
#include "services/FileUrlFetcher.h"
#include "services/XMLLoadHandler.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"
#include "ui/Button.h"
#include "video/MoviePlayer.h"

namespace fs = std::filesystem;
using eng::Preferences;

namespace {

// One engine step. Time tolerances below are written as multiples of it, so they stay a number of
// frames if the rate changes.
constexpr double kDt = 1.0 / 60;
constexpr double kMovieSeconds = 3.0;  // data/SplashVideo.mp4

// Reads the host's files; each fetch waits until the test releases it (or fails it).
struct GatedFetcher : RemoteFetcher {
  struct Pending {
    std::string url;
    bool picture;
    std::shared_ptr<RemoteFetch> fetch;
  };
  // Asked only inside Release, so a file is read when the test lets it through, not when the game
  // requests it.
  FileUrlFetcher files;
  std::vector<Pending> pending;

  std::shared_ptr<RemoteFetch> FetchText(const std::string& url) override { return Hold(url, false); }
  std::shared_ptr<RemoteFetch> FetchPicture(const std::string& url) override { return Hold(url, true); }
  // Hands the caller an unfinished fetch and keeps a second reference to it, through which Release
  // later completes it.
  std::shared_ptr<RemoteFetch> Hold(const std::string& url, bool picture) {
    auto f = std::make_shared<RemoteFetch>();
    pending.push_back({url, picture, f});
    return f;
  }
  // Completes the first held fetch whose URL holds `part`, as the file says or as failed.
  bool Release(const std::string& part, bool fail = false) {
    // Searches in the order of the requests. A short part such as "/menuads/" can match several
    // held fetches, and one call completes just the first.
    for (auto it = pending.begin(); it != pending.end(); ++it) {
      if (it->url.find(part) == std::string::npos) continue;
      auto real = it->picture ? files.FetchPicture(it->url) : files.FetchText(it->url);
      // A file that can't be read fails with its own error even when fail is false, so a wrong
      // path shows up as a failed download and not as an empty document.
      if (fail || real->failed())
        it->fetch->Fail(fail ? "refused by the test" : real->error());
      else if (it->picture)
        it->fetch->Finish(real->picture());
      else
        it->fetch->Finish(real->text());
      // The iterator is invalid after the erase, so the fetch is completed before it and the
      // function returns right after it.
      pending.erase(it);
      return true;
    }
    // False means nothing matching is held. Tests use this to prove that a request was made, or to
    // try again a frame later.
    return false;
  }
};

// Each test gets its own engine, in-memory preferences and copy of the host's files. The raw
// pointers below point at engine objects and are set by BuildStartUp, so they are null until Start
// and replaced each time the start-up scene is loaded.
class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest() {
    eng::Log::SetQuiet(true);
    Preferences::OpenInMemory();
    ResetStatics();
    eng::Application::SetDataPath(SNIPER_DATA_DIR);
    // The process id and test name keep test processes running side by side apart. The files are
    // copied because SetMenuPageMenuAd rewrites one of them, and the bundled data must stay as it
    // is.
    host = fs::temp_directory_path() / ("startup_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers must go first: the copy below doesn't overwrite, so an existing file would make it
    // throw.
    fs::remove_all(host);
    fs::copy(fs::path(SNIPER_DATA_DIR) / "remote", host, fs::copy_options::recursive);
    fetcher = std::make_shared<GatedFetcher>();
    engine.AddService<eng::MoviePlayer>(eng::MoviePlayer::Mode::LengthOnly);
    engine.RegisterScene("StartUp", 0, [this] { BuildStartUp(); });
    engine.RegisterScene("MenuScene", 1, [this] { menuBuilds.push_back(engine.time()); });
    engine.RegisterScene("LoadingScene", 2, [] {});
  }
  // The body runs before the members are destroyed, so the statics are reset while the engine and
  // its objects still exist.
  ~StartUpTest() override {
    ResetStatics();
    Preferences::Close();
    eng::Log::SetQuiet(false);
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing out of the destructor, which
    // would end the whole test program.
    fs::remove_all(host, ec);
  }

  // The menu page's menu-ad switch in the host's common file.
  void SetMenuPageMenuAd(bool on) {
    const fs::path file = host / "ads2018/allcomman.xml";
    std::ifstream in(file, std::ios::binary);
    std::string doc((std::istreambuf_iterator<char>(in)), {});
    // If the attribute is missing, the ASSERT leaves only this helper, so a caller has to check
    // HasFatalFailure itself.
    const size_t at = doc.find("MenuAdInPages=\"");
    ASSERT_NE(at, std::string::npos);
    // 25 characters are the attribute name, equals sign and opening quote (15), five digits with
    // four underscores (9) and the closing quote (1). A value of another length in the bundled
    // file would need another count. The first digit is the menu page's switch.
    doc.replace(at, 25, on ? "MenuAdInPages=\"1_0_0_1_0\"" : "MenuAdInPages=\"0_0_0_1_0\"");
    std::ofstream(file, std::ios::binary) << doc;
  }

  // The start-up scene's service objects and its pop-up canvas, wired as the game wires them.
  void BuildStartUp() {
    // Created under a name other than "AdManager" on purpose: the first test checks that the
    // object has been renamed after its start.
    auto* a = engine.CreateObject("AdManagerObject");
    a->AddComponent<KeepAliveOnLoad>();
    ads = a->AddComponent<AdManager>();
    ads->ConfigHostUrl = FileUrlFetcher::UrlOf(host.string());
    ads->WelcomeGiftReward = 500;
    ads->Termofserviceurl = "https://example.com/terms";
    ads->Privacypolicyurl = "https://example.com/privacy";
    ads->links.internetReachable = [] { return true; };
    ads->links.openURL = [this](const std::string& url) { opened.push_back(url); };
    // Looks the handler up at each call, since its object is created further down, and answers
    // false while there is none.
    ads->links.xmlDataLoaded = [] { return XMLLoadHandler::Instance && XMLLoadHandler::Instance->IsXmlDataLoaded; };
    ads->links.closeAppEvent = [this] { ++closeAppEvents; };
    auto* x = engine.CreateObject("XMLLoadHandler");
    x->AddComponent<KeepAliveOnLoad>();
    xml = x->AddComponent<XMLLoadHandler>();
    // The same fetcher serves each build of the scene, so requests held from an earlier build stay
    // in its list until they are cleared.
    xml->fetcher = fetcher;
    xml->links.welcomePageActive = [] { return WelcomePageHandler::instance && WelcomePageHandler::instance->isOpen(); };
    xml->links.openMenuScene = [](float wait, bool fromXml) {
      if (AdManager::instance) AdManager::instance->StartOpenMenuScene(wait, fromXml);
    };
    // This canvas gets two children, the welcome page and the overlay. By the rule tested in
    // PopUpsAreTheCanvasChildrenBeforeItsLastThree, that leaves its pop-up list empty.
    canvas = engine.CreateObject("PopUpCanvas");
    canvas->AddComponent<KeepAliveOnLoad>();
    eng::SceneObject* page = engine.CreateObject("WelcomePage", &canvas->transform());
    welcome = page->AddComponent<WelcomePageHandler>();
    welcome->PopUp = engine.CreateObject("Panel", &page->transform());
    eng::SceneObject* claim = engine.CreateObject("Claim", &welcome->PopUp->transform());
    welcome->ClaimBtn = claim->AddComponent<eng::ui::Button>();
    loading = engine.CreateObject("Loading", &canvas->transform());
    // Hidden from the start, so that an active overlay later proves the flow has switched it on.
    loading->SetActive(false);
    ads->Loading = loading;
    ads->Canvasobj = &canvas->transform();
  }

  void Start() { ASSERT_TRUE(engine.LoadScene("StartUp")); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
  // Runs to an absolute engine time, not for a duration. The half step absorbs rounding: 3.1 s is
  // 186 steps, and if their sum came to 3.0999999 a plain comparison would run a 187th.
  void RunTo(double t) {
    while (engine.time() + kDt / 2 < t) engine.Step(kDt);
  }
  bool Accepted() const { return Preferences::GetString(AdManager::kWelcomeGiftKey, "") == "true"; }

  eng::Engine engine;
  fs::path host;
  std::shared_ptr<GatedFetcher> fetcher;
  AdManager* ads = nullptr;
  XMLLoadHandler* xml = nullptr;
  WelcomePageHandler* welcome = nullptr;
  eng::SceneObject* canvas = nullptr;
  eng::SceneObject* loading = nullptr;
  std::vector<double> menuBuilds;
  std::vector<std::string> opened;
  int closeAppEvents = 0;
};

// ------------------------------------------------------------------ first run and the welcome page

TEST_F(StartUpTest, FirstInstallHoldsTheMenuBehindTheWelcomePageUntilAccept) {
  Start();
  Frames(2);
  EXPECT_EQ(ads->SessionCount, 1);
  EXPECT_EQ(Preferences::GetInt(AdManager::kSessionCountKey, 0), 1);
  EXPECT_EQ(ads->sceneObject().name, "AdManager");
  EXPECT_TRUE(ads->splashPlaying());
  EXPECT_FALSE(welcome->isOpen()) << "the movie comes first";
  // The extra 0.1 s is six frames, room for the movie's end to be noticed and the page to open.
  RunTo(kMovieSeconds + 0.1);
  EXPECT_TRUE(welcome->isOpen());
  EXPECT_FALSE(loading->selfActive());
  // Configuration and picture arrive; the page still holds the menu, however long it stays.
  EXPECT_TRUE(fetcher->Release("allcomman.xml"));
  EXPECT_TRUE(fetcher->Release("Action.xml"));
  // The picture is requested only after the feed has been handled, so without these frames there
  // might be nothing under "/menuads/" to release.
  Frames(2);
  EXPECT_TRUE(fetcher->Release("/menuads/"));
  // Far beyond the 11 s at which the menu would open by itself (3 s of movie and 8 s of waiting),
  // so an empty menuBuilds shows that the page is what holds it.
  RunTo(30);
  EXPECT_TRUE(menuBuilds.empty());
  EXPECT_TRUE(welcome->isOpen());

  // Accept: both are ready, so the menu opens at once.
  const double pressed = engine.time();
  welcome->Acceptbuttonclicked();
  EXPECT_TRUE(Accepted());
  EXPECT_FALSE(welcome->isOpen());
  EXPECT_TRUE(loading->selfActive());
  Frames(3);
  ASSERT_EQ(menuBuilds.size(), 1u);
  EXPECT_LT(menuBuilds[0] - pressed, 3 * kDt);
  EXPECT_TRUE(ads->IsMenuLoaded);
  EXPECT_FALSE(loading->selfActive()) << "the scene-loaded handler hides the overlay";
}

TEST_F(StartUpTest, ClaimWithoutAcceptPaysOnceAndReopensThePage) {
  Start();
  RunTo(kMovieSeconds + 0.1);
  ASSERT_TRUE(welcome->isOpen());
  welcome->claimBtnClick();
  // 500 is the WelcomeGiftReward set in BuildStartUp. Claiming leaves the preference unwritten;
  // that key is what Accept sets to "true".
  EXPECT_EQ(StaticVariables::iTotalCoins(), 500);
  EXPECT_FALSE(welcome->ClaimBtn->interactable);
  EXPECT_TRUE(welcome->isOpen()) << "the close went back to LoadFirstScene, which opened it again";
  EXPECT_FALSE(Preferences::HasKey(AdManager::kWelcomeGiftKey));
  RunTo(20);
  EXPECT_TRUE(menuBuilds.empty());
  // Accept now goes on; nothing was read, so the menu takes the full wait.
  const double pressed = engine.time();
  welcome->Acceptbuttonclicked();
  // The wait counts from the press, not from the end of the movie. No fetch was released, so
  // neither the configuration nor a picture can shorten it.
  RunTo(pressed + AdManager::kMenuWaitSeconds + 0.1);
  ASSERT_EQ(menuBuilds.size(), 1u);
  EXPECT_NEAR(menuBuilds[0] - pressed, AdManager::kMenuWaitSeconds, 2 * kDt);
}

TEST_F(StartUpTest, WelcomePageLinksAndCloseApp) {
  Start();
  RunTo(kMovieSeconds + 0.1);
  welcome->Termsbuttonclicked();
  welcome->Privacypolicyclicked();
  // Compares the whole list, so a link opened twice or in the wrong order fails too.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/terms", "https://example.com/privacy"}));
  EXPECT_FALSE(engine.quitRequested());
  welcome->Closeappclicked();
  EXPECT_EQ(closeAppEvents, 1);
  EXPECT_TRUE(engine.quitRequested());
}

// ------------------------------------------------------------------ when the menu opens

// Seconds from the start of the run; the movie ends at 3 s, when LoadFirstScene runs.
struct MenuTiming {
  const char* name;
  bool menuAdOnMenuPage;
  // Empty means it never arrives.
  std::optional<double> configAt;   // the common file arrives
  std::optional<double> pictureAt;  // the first menu-ad picture arrives (after the feed)
  bool pictureFails;
  double menuAt;
};

TEST_F(StartUpTest, TheMenuOpensOnceAtTheEarliestOfItsTriggers) {
  // The wait ends at 3 + 8 = 11 s. A picture at 7 s beats it, one at 13 s comes too late and must
  // not load the menu again, and a failed one doesn't count as a trigger. What arrives during the
  // movie, at 1 or 2 s, takes effect at 3 s.
  const MenuTiming cases[] = {
      {"nothing arrives", true, std::nullopt, std::nullopt, false, kMovieSeconds + 8},
      {"no menu ad, configuration 3 s after LoadFirstScene", false, 6.0, std::nullopt, false, 6.0},
      {"menu ad, its picture 4 s after LoadFirstScene", true, 4.0, 7.0, false, 7.0},
      {"menu ad, its picture fails", true, 4.0, 5.0, true, kMovieSeconds + 8},
      {"menu ad, picture after the wait", true, 4.0, 13.0, false, kMovieSeconds + 8},
      {"no menu ad, configuration during the movie", false, 1.0, std::nullopt, false, kMovieSeconds},
      {"menu ad, configuration and picture during the movie", true, 1.0, 2.0, false, kMovieSeconds},
  };
  for (const MenuTiming& c : cases) {
    SCOPED_TRACE(c.name);
    ResetStatics();
    Preferences::DeleteAll();
    // The gift is marked as accepted, after DeleteAll has wiped the key, so the welcome page
    // doesn't hold the menu in these cases.
    Preferences::SetString(AdManager::kWelcomeGiftKey, "true");
    menuBuilds.clear();
    fetcher->pending.clear();
    SetMenuPageMenuAd(c.menuAdOnMenuPage);
    if (::testing::Test::HasFatalFailure()) return;
    // The engine's clock runs on from case to case, so times are taken relative to this start.
    const double t0 = engine.time();
    Start();
    bool configDone = false, pictureDone = false;
    // 25 s leaves 14 s after the latest expected load, in which a second load would be recorded.
    while (engine.time() - t0 < 25) {
      const double t = engine.time() - t0;
      if (c.configAt && !configDone && t >= *c.configAt) {
        // Both files must have been requested by this time.
        configDone = fetcher->Release("allcomman.xml");
        ASSERT_TRUE(fetcher->Release("Action.xml"));
      }
      // Release returns false until the feed has led to a picture request, so this tries again
      // each frame.
      if (c.pictureAt && !pictureDone && configDone && t >= *c.pictureAt) pictureDone = fetcher->Release("/menuads/", c.pictureFails);
      Frames(1);
    }
    ASSERT_EQ(menuBuilds.size(), 1u) << "the menu is loaded once from the start-up scene";
    EXPECT_NEAR(menuBuilds[0] - t0, c.menuAt, 3 * kDt);
    EXPECT_FALSE(loading->selfActive());
    // Back to the start-up scene for the next case: a fresh set of service objects.
    for (eng::SceneObject* go : {&ads->sceneObject(), &xml->sceneObject(), canvas}) engine.Destroy(go);
    // The three destroyed roots carry KeepAliveOnLoad and would otherwise stay beside the next
    // case's set. A frame passes before that set is built.
    Frames(1);
  }
}

TEST_F(StartUpTest, AShortcutIntoAScenePassesTheStartUpFlowBy) {
  Preferences::SetString(AdManager::kWelcomeGiftKey, "true");
  Start();
  Frames(1);
  ads->SkipStartUp();
  // Past the 11 s at which the wait would have opened the menu, so a timer left running would show
  // up here.
  RunTo(20);
  EXPECT_TRUE(menuBuilds.empty());
  EXPECT_EQ(ads->SessionCount, 1);
  EXPECT_FALSE(welcome->isOpen());
}

// ------------------------------------------------------------------ pieces of the first start

TEST_F(StartUpTest, PopUpsAreTheCanvasChildrenBeforeItsLastThree) {
  for (int children : {0, 3, 4, 6}) {
    SCOPED_TRACE(children);
    // A separate engine for each count, with the statics reset, so that no AdManager from the
    // previous round is still registered.
    eng::Engine e;
    ResetStatics();
    eng::SceneObject* c = e.CreateObject("Canvas");
    std::vector<eng::SceneObject*> made;
    for (int i = 0; i < children; ++i) made.push_back(e.CreateObject("P" + std::to_string(i), &c->transform()));
    auto* a = e.CreateObject("A")->AddComponent<AdManager>();
    a->Canvasobj = &c->transform();
    e.Step(kDt);
    // With 4 children the list holds P0, with 6 it holds P0 to P2. The test for more than 3 comes
    // before the cast, because 0 - 3 as a size_t would be a huge number.
    const size_t expected = children > 3 ? size_t(children - 3) : 0;
    ASSERT_EQ(a->Allpopups.size(), expected);
    for (size_t i = 0; i < expected; ++i) EXPECT_EQ(a->Allpopups[i], made[i]);
  }
}

TEST_F(StartUpTest, TheFeedFileFollowsTheGameCategory) {
  // 7 still has a feed file; 8 and -1 lie outside the categories and must give an empty URL, not a
  // path without a file name.
  const std::pair<int, const char*> cases[] = {{0, "Driving.xml"}, {7, "Innovative.xml"}, {8, ""}, {-1, ""}};
  for (auto [category, file] : cases) {
    SCOPED_TRACE(category);
    eng::Engine e;
    ResetStatics();
    eng::SceneObject* go = e.CreateObject("A");
    AdManager* a = nullptr;
    {
      // The fields are set inside the batch and the URLs are checked right after it closes,
      // without a step, so they have to be built from these values by then.
      eng::Engine::Batch batch(e);
      a = go->AddComponent<AdManager>();
      a->ConfigHostUrl = "https://host.example/";
      a->Game_Category = static_cast<GameCategory>(category);
    }
    EXPECT_EQ(a->AllCommonUrl, "https://host.example/ads2018/allcomman.xml");
    EXPECT_EQ(a->MenuAdUrl, *file ? std::string("https://host.example/ads2018/") + file : std::string());
  }
}

TEST_F(StartUpTest, TheSceneLoadedHandlerHidesTheOverlayOnlyForTheMenu) {
  Preferences::SetString(AdManager::kWelcomeGiftKey, "true");
  Start();
  RunTo(kMovieSeconds + 0.1);
  // Nothing was released, so the menu isn't due before 11 s and the overlay is still up at 3.1 s.
  ASSERT_TRUE(loading->selfActive()) << "shown while the menu is waited for";
  ASSERT_TRUE(engine.LoadScene("LoadingScene"));
  Frames(1);
  EXPECT_TRUE(loading->selfActive());
  // Index 1 is MenuScene, as registered in the constructor.
  ASSERT_TRUE(engine.LoadScene(1));
  Frames(1);
  EXPECT_FALSE(loading->selfActive());
}

}  // namespace
