#pragma once
// The remote-configuration reader. At its first frame it fetches, side by side, the common
// configuration file (AdManager::AllCommonUrl) and the category feed (AdManager::MenuAdUrl),
// parses each with pugixml and writes what it reads into AdManager (pacing, rewards, texts, the
// feed's lists) and, through `links`, into the Audience Network settings of the ad networks. A
// failed fetch or a bad file leaves the values in place; a bad item stops the reading there,
// keeping what was read before it. Then it downloads the menu-ad pictures (the first alone, the
// rest side by side once it has arrived) and the more-games tile pictures (one after another),
// and hands the tiles to the more-games view once every tile has arrived or failed.
//
// Lives on a long-lived object (carry PersistAcrossScenes) in the start-up scene, next to
// AdManager, which must exist when the first frame runs. `Instance` is set when it is created and
// cleared when it is destroyed.
//
// The transport is a seam: `fetcher` (RemoteFetch.h) gives the text or picture at a URL. Left
// null, file URLs are read directly (FileUrlFetcher) and every other URL fails. ApplyCommonConfig
// and ApplyFeed take text fetched by any other means.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "core/Component.h"
#include "services/RemoteFetch.h"

namespace eng::ui {
class Texture2D;
}

// This game's own package name: feed entries that link to it are not promoted in it.
inline constexpr std::string_view kApplicationIdentifier = "com.sniperstrike.city";

// The components the reader calls, each set by its owner when it exists; an empty link is an
// absent component, and the reader goes on without it.
struct XmlLoadLinks {
  // AllAdsHandler's Audience Network settings.
  std::function<void(int32_t IsFBAdsOn)> setIsFBAdsOn;
  std::function<void(const std::string& id)> setFBInterstitialID;
  std::function<void(const std::string& id)> setFBRewardedID;
  // Whether the welcome page's object is active; empty: it is not.
  std::function<bool()> welcomePageActive;
  // Starts AdManager's OpenMenuScene routine.
  std::function<void(float waitTime, bool IsFromXml)> openMenuScene;
  // WebViewController::LoadDummyUrls: hands ExitLink and MgLink to the web views.
  std::function<void()> loadDummyUrls;
  // Puts the first menu-ad picture on the menu-ad page (MenuAdPageHandler::MenuAdImgNew).
  std::function<void(const std::shared_ptr<eng::ui::Texture2D>& picture)> showMenuAdPicture;
  // MoreGamesHandler: whether its view is built, and building it from AdManager::MgImgList.
  std::function<bool()> isCreatedMGList;
  std::function<void(int count)> createMGList;
};

class XMLLoadHandler : public eng::Component {
 public:
  static XMLLoadHandler* Instance;

  // A document over this many bytes is refused before it is parsed.
  static constexpr size_t kMaxXmlBytes = 1u << 20;
  // Slots of AdManager's fixed arrays.
  static constexpr size_t kAdInPagesSlots = 6;
  static constexpr size_t kMenuAdInPagesSlots = 5;
  // Numbered feed attributes: mimg1..mimg9, mgImgLink1..mgImgLink10.
  static constexpr int kMenuAdsPerOrientation = 9;
  static constexpr int kMoreGamesTiles = 10;
  static constexpr const char* kWelcomeGiftKey = "IsGotWelcomeGift";

  // Roots of the two documents, kept after reading (empty when absent or unparsable).
  pugi::xml_node MainNode;        // GameData
  pugi::xml_node MainMenuAdNode;  // games
  pugi::xml_node MoreGamesNode;   // games/moregames
  // Set only once the whole common document has been read.
  bool IsXmlDataLoaded = false;
  // Position of the next tile picture to fetch.
  int NextMGIndex = 0;

  // Matched against feed links; tests may set another.
  std::string ApplicationIdentifier{kApplicationIdentifier};

  // --- Seams (see the top of this file)
  std::shared_ptr<RemoteFetcher> fetcher;
  XmlLoadLinks links;

  // How far each file got, for the dump and the log: "not fetched", "no network", "fetching",
  // "request failed", "read", or "stopped: <where and why>".
  std::string commonStatus = "not fetched";
  std::string feedStatus = "not fetched";

  void OnCreated() override;
  // Starts both loading routines.
  void OnFirstFrame() override;
  void OnDestroyed() override;

  // --- Loading (one run each)
  eng::Routine LoadAllCommonXML();
  eng::Routine LoadMenuAdXML();
  // Parse a downloaded body and read it, as the loading routines do once their fetch arrived.
  // `sourceUrl` is where the feed came from: relative links in it are resolved against it.
  void ApplyCommonConfig(const std::string& xml);
  void ApplyFeed(const std::string& xml, const std::string& sourceUrl);

  // --- Reading
  void ReadAllCommonXmlData();
  void ReadMenuAdXmlData();

  // --- The feed
  // True when a menu ad linking to `Url` must not be listed: it names this game, or an entry
  // already listed links to it.
  bool IsFoundInList(const std::string& Url);
  // The position of another tile with the same picture URL whose picture has arrived, or -1.
  int IsFoundMGLink(int Index);
  eng::Routine LoadMenuAd(int Index);
  eng::Routine DownloadImg(std::string url, int Index);

  // `ref` resolved against `base` the way a page resolves its links: a URL with a scheme stays as
  // it is; "/x" is from the base's root; anything else is beside the base, "." and ".." applied.
  static std::string ResolveUrl(std::string_view base, std::string_view ref);

  // The more-games view has been asked to build itself (once every tile has arrived or failed).
  bool moreGamesViewRequested() const { return mgListRequested_; }

 private:
  RemoteFetcher& Fetcher();
  bool ParseInto(pugi::xml_document& doc, const std::string& xml);
  bool MenuSceneMayOpenEarly() const;
  void OpenMenuSceneNow();
  void StartNextTile();
  void TileFinished();

  pugi::xml_document commonDoc_;
  pugi::xml_document feedDoc_;
  std::string feedUrl_;
  unsigned feedReading_ = 0;  // readings of the feed so far
  size_t tilesFinished_ = 0;
  bool mgListRequested_ = false;
};

// Adds the "XMLLoadHandler" section to the automation driver's dump.
void RegisterXMLLoadHandlerDump();
