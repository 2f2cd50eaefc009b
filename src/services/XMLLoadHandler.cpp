/*
 * Fetches two XML documents, the common configuration and the promotion feed, and copies their
 * values into AdManager's fields. Two routines started on the first frame run independently; each
 * hands its text to an Apply method, which parses it into a document that is kept, because the
 * node members point into it, and then reads it. The feed reader fills the link lists before it
 * starts the picture downloads. A download remembers the reading it belongs to and drops its
 * result when a newer one has begun.
 */
#include "services/XMLLoadHandler.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "core/Log.h"
#include "core/ParseNumber.h"
#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"
#include "services/FileUrlFetcher.h"
#include "state/GameStatics.h"
#include "ui/Texture.h"

XMLLoadHandler* XMLLoadHandler::Instance = GameStatic(&Instance, "XMLLoadHandler::Instance", nullptr);

using eng::Log;

namespace {

std::string Str(long v) { return std::to_string(v); }

// A slot that was never filled reads as 0, the same as a 0 in the document.
int32_t Slot(const std::vector<int32_t>& list, size_t i) { return i < list.size() ? list[i] : 0; }

// An element of the common document, with the name it was looked up by (for the log).
struct Element {
  // May be null when the element is missing; the name still serves the log then.
  pugi::xml_node node;
  const char* name;
};

// Reads the common document's attributes by kind. The first failure stops the reading: it is
// logged and kept in `stop`, and every later call is refused.
class TableReader {
 public:
  explicit TableReader(pugi::xml_node root) : root_(root) {}

  const std::string& stop() const { return stop_; }

  // A missing element is no stop yet. The stop comes with the first attribute read from it, so
  // callers can test node to treat an element as optional.
  Element Find(const char* name) const { return {root_.child(name), name}; }
  // Lets callers skip an optional attribute without recording a stop; a missing element also gives
  // false.
  static bool Has(const Element& e, const char* attribute) { return e.node && e.node.attribute(attribute); }

  // Returns false in every case, so a reader can end with "return Stop(...)". The first reason is
  // kept and later ones are ignored. A bad RateCoins, for example, is recorded as "Coins
  // RateCoins: " followed by the reason.
  bool Stop(const Element& e, const char* attribute, const std::string& why) {
    if (!stop_.empty()) return false;
    stop_ = std::string(e.name) + (attribute ? std::string(" ") + attribute : std::string()) + ": " + why;
    Log::Error("---------- ReadingXmlData stopped at " + stop_);
    return false;
  }

  // The attribute's text; null, and a stop, when the element or the attribute is missing.
  const char* Text(const Element& e, const char* attribute) {
    // The typed readers all begin with Text, so this one test refuses every read after a stop.
    if (!stop_.empty()) return nullptr;
    if (!e.node) {
      Stop(e, nullptr, "element missing");
      return nullptr;
    }
    pugi::xml_attribute a = e.node.attribute(attribute);
    if (!a) {
      Stop(e, attribute, "attribute missing");
      return nullptr;
    }
    // Points into the document, so it must be used before the document is reset. An attribute
    // without text gives an empty string, not null; null is kept for a stop.
    return a.value();
  }

  bool String(const Element& e, const char* attribute, std::string& out) {
    const char* t = Text(e, attribute);
    if (!t) return false;
    out = t;
    return true;
  }

  bool Int(const Element& e, const char* attribute, int32_t& out) {
    const char* t = Text(e, attribute);
    if (!t) return false;
    int v = 0;
    // ParseNumber reports success by an empty reason. The target is written after that, so a value
    // that cannot be read leaves the earlier one in place.
    if (std::string why = eng::ParseNumber<int>(t, INT32_MIN, INT32_MAX, v); !why.empty())
      return Stop(e, attribute, why);
    out = v;
    return true;
  }

  bool Decimal(const Element& e, const char* attribute, float& out) {
    const char* t = Text(e, attribute);
    if (!t) return false;
    float v = 0;
    if (std::string why = eng::ParseNumber<float>(t, -FLT_MAX, FLT_MAX, v); !why.empty())
      return Stop(e, attribute, why);
    out = v;
    return true;
  }

  // The pieces between underscores, each an integer, handed to `take` in order as soon as read;
  // `take` may refuse one with a reason. `clear` runs once the text is there, before any piece.
  template <class Clear, class Take>
  bool IntList(const Element& e, const char* attribute, Clear clear, Take take) {
    // For "3_7_12" the pieces are 3, then 7, then 12: each round cuts up to the next underscore,
    // and the round that finds none takes the rest and ends the list. Empty text and a trailing
    // underscore also give an empty piece to ParseNumber. Pieces taken before a bad one are not
    // taken back. The position in the message counts from 1.
    const char* t = Text(e, attribute);
    if (!t) return false;
    clear();
    std::string_view rest(t);
    for (size_t i = 0;; ++i) {
      const size_t cut = rest.find('_');
      int v = 0;
      if (std::string why = eng::ParseNumber<int>(rest.substr(0, cut), INT32_MIN, INT32_MAX, v); !why.empty())
        return Stop(e, attribute, "value " + Str(static_cast<long>(i) + 1) + ": " + why);
      if (std::string why = take(i, static_cast<int32_t>(v)); !why.empty()) return Stop(e, attribute, why);
      if (cut == std::string_view::npos) return true;
      rest.remove_prefix(cut + 1);
    }
  }

 private:
  pugi::xml_node root_;
  std::string stop_;
};

auto Clearing(std::vector<int32_t>& list) {
  return [&list] { list.clear(); };
}
auto Appending(std::vector<int32_t>& list) {
  return [&list](size_t, int32_t v) {
    list.push_back(v);
    return std::string();
  };
}
// Rotation lists drop the Audience Network's code while that network is off.
auto AppendingNetworks(std::vector<int32_t>& list, int32_t isFBAdsOn) {
  // A dropped code leaves no gap; later codes move up. The flag is copied when the functor is
  // made, so it must have been read by then.
  return [&list, isFBAdsOn](size_t, int32_t v) {
    if (!(v == AdNetworkCode::AudienceNetwork && isFBAdsOn == 0)) list.push_back(v);
    return std::string();
  };
}
// Value k goes into slot k of a fixed array; a value past its last slot stops the list.
auto IntoSlots(std::vector<int32_t>& slots, size_t count) {
  // Nothing is cleared, so slots beyond a short list keep their values: with three slots holding
  // 1, 1, 1, the text "0_2" gives 0, 2, 1. A fourth value would stop the reading with "value 4 has
  // no slot (3 slots)", after the first three were written.
  return [&slots, count](size_t i, int32_t v) {
    if (i >= count) return "value " + Str(static_cast<long>(i) + 1) + " has no slot (" + Str(static_cast<long>(count)) + " slots)";
    if (slots.size() < count) slots.resize(count, 0);
    slots[i] = v;
    return std::string();
  };
}

// True when a colon follows a letter and then nothing but letters, digits, plus, minus or dot.
// "https:" passes; "img/a:b" does not, because the slash comes before the colon.
bool HasScheme(std::string_view s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (size_t i = 1; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == ':') return true;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// A path with its "." and ".." segments applied; never climbs above the root.
std::string RemoveDotSegments(std::string_view path) {
  // Walks the segments as a stack: "/a/b/../c" keeps a and b, drops b at "..", adds c and gives
  // "/a/c". A final "." or ".." names a directory, so "/a/b/.." gives "/a/". Empty segments are
  // dropped, which turns "/a//b" into "/a/b". The kept views point into path, and the result is
  // built from them before returning.
  std::vector<std::string_view> kept;
  bool trailingSlash = path.ends_with('/');
  size_t pos = path.starts_with('/') ? 1 : 0;
  while (pos <= path.size()) {
    const size_t cut = path.find('/', pos);
    const std::string_view seg = path.substr(pos, cut == std::string_view::npos ? std::string_view::npos : cut - pos);
    const bool last = cut == std::string_view::npos;
    if (seg == ".") {
      if (last) trailingSlash = true;
    } else if (seg == "..") {
      if (!kept.empty()) kept.pop_back();
      if (last) trailingSlash = true;
    } else if (!seg.empty() || last) {
      if (!seg.empty()) kept.push_back(seg);
    }
    if (last) break;
    pos = cut + 1;
  }
  std::string out = "/";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out += '/';
    out += kept[i];
  }
  // With nothing kept the result is already "/", and a second slash must not follow.
  if (trailingSlash && !kept.empty()) out += '/';
  return out;
}

}  // namespace

// --- Lifecycle

void XMLLoadHandler::OnCreated() { Instance = this; }

// The flag is cleared before either routine starts; from then on, true means that a common
// document has been read to its end. A failure in one routine does not hold up the other.
void XMLLoadHandler::OnFirstFrame() {
  IsXmlDataLoaded = false;
  StartRoutine(LoadAllCommonXML());
  StartRoutine(LoadMenuAdXML());
}

void XMLLoadHandler::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

// The file fetcher is a fallback made at the first request, so a different fetcher has to be set
// before then to serve the first downloads.
RemoteFetcher& XMLLoadHandler::Fetcher() {
  if (!fetcher) fetcher = std::make_shared<FileUrlFetcher>();
  return *fetcher;
}

// --- Loading

eng::Routine XMLLoadHandler::LoadAllCommonXML() {
  // The early exits leave AdManager's values untouched; commonStatus tells which one was taken,
  // except without an AdManager, where just the log does. The pointer is not used after the wait:
  // the address is copied beforehand, and the reader looks AdManager up again.
  AdManager* ads = AdManager::instance;
  if (!ads) {
    Log::Error("XMLLoadHandler: no AdManager; the common configuration is not fetched");
    co_return;
  }
  if (!ads->isWifi_OR_Data_Availble()) {
    Log::Info("No Internet Connection to get XML data");
    commonStatus = "no network";
    co_return;
  }
  Log::Error("------------------------XML Reader Start");
  commonStatus = "fetching";
  const std::string url = ads->AllCommonUrl;
  std::shared_ptr<RemoteFetch> fetch = Fetcher().FetchText(url);
  co_await eng::WaitFor(fetch);
  if (fetch->failed()) {
    Log::Error("---------- error DoSomething");
    Log::Info(url + ": " + fetch->error());
    commonStatus = "request failed";
    co_return;
  }
  ApplyCommonConfig(fetch->text());
}

eng::Routine XMLLoadHandler::LoadMenuAdXML() {
  AdManager* ads = AdManager::instance;
  if (!ads) {
    Log::Error("XMLLoadHandler: no AdManager; the promotion feed is not fetched");
    co_return;
  }
  if (!ads->isWifi_OR_Data_Availble()) {
    Log::Info("No Internet Connection to get XML data");
    feedStatus = "no network";
    co_return;
  }
  Log::Error("------------------------MenuAdXML Reader Start");
  feedStatus = "fetching";
  // Kept beyond the wait because it is also the base against which the feed's relative links are
  // resolved.
  const std::string url = ads->MenuAdUrl;
  std::shared_ptr<RemoteFetch> fetch = Fetcher().FetchText(url);
  co_await eng::WaitFor(fetch);
  if (fetch->failed()) {
    Log::Error("---------- error DoSomething");
    Log::Info(url + ": " + fetch->error());
    feedStatus = "request failed";
    co_return;
  }
  ApplyFeed(fetch->text(), url);
}

// Leaves doc either holding one well-formed document or empty. The reset ends the life of nodes
// taken from it before, so the callers look up their root node again afterwards. A text of exactly
// kMaxXmlBytes is still accepted.
bool XMLLoadHandler::ParseInto(pugi::xml_document& doc, const std::string& xml) {
  doc.reset();
  if (xml.size() > kMaxXmlBytes) {
    Log::Error("----------------Error loading :\n" + Str(static_cast<long>(xml.size())) +
               " bytes is over the limit of " + Str(static_cast<long>(kMaxXmlBytes)));
    return false;
  }
  const pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
  if (!result) {
    Log::Error("----------------Error loading :\n" + std::string(result.description()) + " at offset " +
               Str(static_cast<long>(result.offset)));
    // What was read before the error is not a document.
    doc.reset();
    return false;
  }
  // The parser takes any number of top-level elements; a well-formed document has one.
  size_t roots = 0;
  // Only elements count, so other top-level nodes do no harm, while none or two elements make the
  // text refused.
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element) ++roots;
  if (roots != 1) {
    Log::Error("----------------Error loading :\n" + Str(static_cast<long>(roots)) + " root elements");
    doc.reset();
    return false;
  }
  return true;
}

// The parse result needs no check here: a refused text leaves an empty document, MainNode becomes
// a null node, and the reader stops at its first attribute with "PopUpLvls: element missing".
void XMLLoadHandler::ApplyCommonConfig(const std::string& xml) {
  Log::Error("implement code");
  ParseInto(commonDoc_, xml);
  Log::Error("------------------------ loaded");
  MainNode = commonDoc_.child("GameData");
  ReadAllCommonXmlData();
}

// The source address must be set before the reading, which resolves links against it. A refused
// text still goes through the reader, so the old menu-ad lists are cleared before it stops at the
// missing orientation element.
void XMLLoadHandler::ApplyFeed(const std::string& xml, const std::string& sourceUrl) {
  feedUrl_ = sourceUrl;
  Log::Error("implement code");
  ParseInto(feedDoc_, xml);
  Log::Error("------------------------ loaded");
  MainMenuAdNode = feedDoc_.child("games");
  ReadMenuAdXmlData();
}

// --- The common document

bool XMLLoadHandler::MenuSceneMayOpenEarly() const {
  // Without the link the welcome page counts as not showing. The gift key must hold exactly
  // "true"; a missing key keeps the menu from opening early.
  const bool welcomeShowing = links.welcomePageActive && links.welcomePageActive();
  return !welcomeShowing && eng::Preferences::GetString(kWelcomeGiftKey, "false") == "true";
}

void XMLLoadHandler::OpenMenuSceneNow() {
  if (links.openMenuScene)
    links.openMenuScene(0.f, true);
  else
    Log::Warning("XMLLoadHandler: no start-up flow to open the menu scene");
}

// Writes each value into AdManager as soon as it is read, with no rollback: a stop keeps what came
// before it and leaves later fields as they were. IsXmlDataLoaded is not touched by a stop. The
// order counts, since later steps use values read earlier.
void XMLLoadHandler::ReadAllCommonXmlData() {
  Log::Error("---------- ReadingXmlData ------------");
  AdManager* ads = AdManager::instance;
  if (!ads) {
    Log::Error("---------- ReadingXmlData stopped: no AdManager");
    commonStatus = "stopped: no AdManager";
    return;
  }
  TableReader r(MainNode);
  auto stopped = [&] {
    commonStatus = "stopped: " + r.stop();
  };

  const Element popUps = r.Find("PopUpLvls");
  // The chain ends at the first failure. Each list is emptied only once its own text is found, so
  // a missing attribute keeps the old list.
  if (!r.IntList(popUps, "RateInLvls", Clearing(ads->RatingPopInLevels), Appending(ads->RatingPopInLevels)) ||
      !r.IntList(popUps, "ShareInLvls", Clearing(ads->SharingPopInLevels), Appending(ads->SharingPopInLevels)) ||
      !r.IntList(popUps, "Unlockupgradevideo", Clearing(ads->Watchvideoupgradelevelcomplete),
                 Appending(ads->Watchvideoupgradelevelcomplete)))
    return stopped();

  const Element coins = r.Find("Coins");
  if (!r.Int(coins, "RateCoins", ads->RateCoins) || !r.Int(coins, "ShareCoins", ads->ShareCoins)) return stopped();

  // Without the element the Audience Network is on and keeps its built-in placements.
  const Element fb = r.Find("FBAds");
  int32_t isFBAdsOn = 1;
  if (fb.node && !r.Int(fb, "On", isFBAdsOn)) return stopped();
  if (links.setIsFBAdsOn) links.setIsFBAdsOn(isFBAdsOn);
  // The placements are required just when the element is there with On equal to 1; otherwise they
  // may be missing. Each is passed on before the next is read.
  if (fb.node && isFBAdsOn == 1) {
    std::string id;
    if (!r.String(fb, "Normal", id)) return stopped();
    if (links.setFBInterstitialID) links.setFBInterstitialID(id);
    if (!r.String(fb, "Rewarded", id)) return stopped();
    if (links.setFBRewardedID) links.setFBRewardedID(id);
  }

  const Element adType = r.Find("AdType");
  // Has to follow the FBAds element, whose On value decides which codes the two lists keep.
  if (!r.IntList(adType, "RotationType", Clearing(ads->RotationAdsList), AppendingNetworks(ads->RotationAdsList, isFBAdsOn)) ||
      !r.IntList(adType, "RotationRewardType", Clearing(ads->RotationVideoAdsList),
                 AppendingNetworks(ads->RotationVideoAdsList, isFBAdsOn)))
    return stopped();

  const Element desc = r.Find("Desc");
  if (!r.String(desc, "RateDesc", ads->RateDesc) || !r.String(desc, "ShareDesc", ads->ShareDesc)) return stopped();

  const Element delay = r.Find("Addelay");
  float upgradeDelay = 0;
  if (!r.Decimal(delay, "lcaddelay", ads->LcAdDelay) || !r.Decimal(delay, "lfaddelay", ads->LfAdDelay) ||
      !r.Decimal(delay, "prelfdelay", ads->PreLfAdDelay) || !r.Decimal(delay, "upldelay", upgradeDelay))
    return stopped();
  // One value from the document serves two delays. It goes through a local so that neither field
  // changes when it cannot be read.
  ads->LsAdDelay = upgradeDelay;
  ads->UpgradeAdDelay = upgradeDelay;
  // AdDelay must be read before the time below is derived from it: a delay of 30 gives -30, so at
  // time 0 the full gap already lies behind.
  if (!r.Int(delay, "Addelay", ads->AdDelay) || !r.Int(delay, "AdStartdelay", ads->AdStartdelay)) return stopped();
  // The gap rule must not hold back the first interstitial.
  ads->LastAdShownTime = -static_cast<float>(ads->AdDelay);

  if (!r.String(r.Find("shareLink"), "urlFB", ads->ShareUrl)) return stopped();

  const Element adIn = r.Find("AdIn");
  // The clear step is empty on purpose, as these are fixed slots: a shorter text changes just the
  // leading ones.
  if (!r.IntList(adIn, "pages", [] {}, IntoSlots(ads->AdInPages, kAdInPagesSlots))) return stopped();
  if (TableReader::Has(adIn, "MenuAdInPages")) {
    if (!r.IntList(adIn, "MenuAdInPages", [] {}, IntoSlots(ads->MenuAdInPages, kMenuAdInPagesSlots))) return stopped();
    // No menu ad on the menu page: nothing to wait for before opening the menu.
    if (MenuSceneMayOpenEarly() && Slot(ads->MenuAdInPages, 0) == 0) {
      // Opening the menu does not end the reading. The values below are read after this call
      // returns.
      Log::Info("xml load handler call menuscene medu ad disabled case");
      OpenMenuSceneNow();
    }
  }
  if (!r.Int(adIn, "startFrom", ads->AdsStartFromSession)) return stopped();
  if (TableReader::Has(adIn, "moregames") && !r.Int(adIn, "moregames", ads->IsMoreGamesOn)) return stopped();
  if (TableReader::Has(adIn, "IsMenuAdOnlyOnce") && !r.Int(adIn, "IsMenuAdOnlyOnce", ads->IsMenuAdOnlyOnce))
    return stopped();

  // Comes after the rotation lists and page slots, so the call finds them as this document set
  // them. A stop further down does not undo it.
  ads->SetInitialAdIndex(true);

  // The Notification element may be there; nothing is read from it.
  if (!r.Int(r.Find("Dialyreward"), "startFrom", ads->DailyRewardStartFromSessionCount)) return stopped();
  // The element is optional, but once present it must carry startFrom.
  const Element playServices = r.Find("PlayServices");
  if (playServices.node && !r.Int(playServices, "startFrom", ads->PlayServicesStartFrom)) return stopped();

  // Reached only when no read has stopped.
  IsXmlDataLoaded = true;
  commonStatus = "read";
}

// --- The feed

std::string XMLLoadHandler::ResolveUrl(std::string_view base, std::string_view ref) {
  // Builds an absolute address from a reference in the feed. A base path "/ads/feed.xml" with the
  // reference "../img/a.png" is cut to "/ads/", joined to "/ads/../img/a.png" and reduced to
  // "/img/a.png". An empty reference, one with its own scheme, or one whose base is not absolute
  // comes back unchanged.
  if (ref.empty() || HasScheme(ref)) return std::string(ref);
  base = base.substr(0, base.find_first_of("?#"));
  const size_t schemeEnd = base.find("://");
  if (schemeEnd == std::string_view::npos || !HasScheme(base)) return std::string(ref);
  // Such a reference names its own host and borrows the scheme; the cut keeps the colon.
  if (ref.starts_with("//")) return std::string(base.substr(0, schemeEnd + 1)) + std::string(ref);
  const size_t pathStart = base.find('/', schemeEnd + 3);
  // Without a slash after the host, the whole base is the origin and its path counts as "/".
  const std::string_view origin = base.substr(0, pathStart);
  const std::string_view basePath = pathStart == std::string_view::npos ? std::string_view("/") : base.substr(pathStart);
  // The query or fragment is set aside so that dots and slashes in it are not taken for path
  // segments. A reference made of nothing else keeps the base's full path, file name included.
  const size_t refPathEnd = ref.find_first_of("?#");
  const std::string_view refPath = ref.substr(0, refPathEnd);
  const std::string_view tail = refPathEnd == std::string_view::npos ? std::string_view() : ref.substr(refPathEnd);
  std::string path;
  if (refPath.empty())
    path = basePath;
  else if (refPath.starts_with('/'))
    path = refPath;
  else
    path = std::string(basePath.substr(0, basePath.rfind('/') + 1)) + std::string(refPath);
  return std::string(origin) + RemoveDotSegments(path) + std::string(tail);
}

// Keeps this game's own link and repeated links out of the menu ads. The search runs one way: a
// link counts as listed when it is part of a listed one, so "shop.ab" is found once "shop.abc" is
// there, but not the reverse. Entries must therefore be added one by one, with this test before
// each.
bool XMLLoadHandler::IsFoundInList(const std::string& Url) {
  if (!ApplicationIdentifier.empty() && Url.find(ApplicationIdentifier) != std::string::npos) {
    Log::Warning("----------found same identifier");
    return true;
  }
  const AdManager* ads = AdManager::instance;
  if (!ads) return false;
  for (const std::string& listed : ads->MenuAdLinkTo)
    if (listed.find(Url) != std::string::npos) return true;
  return false;
}

// Lists the menu ads first, then sets the pages, then the more-games tiles, and starts the menu-ad
// pictures last. A stop returns at once: links listed so far stay, but no menu-ad picture is
// requested, and whatever follows the stop keeps its earlier content.
void XMLLoadHandler::ReadMenuAdXmlData() {
  AdManager* ads = AdManager::instance;
  if (!ads) {
    Log::Error("---------- MenuAdXmlData stopped: no AdManager");
    feedStatus = "stopped: no AdManager";
    return;
  }
  auto stop = [&](const std::string& why) {
    feedStatus = "stopped: " + why;
    Log::Error("---------- MenuAdXmlData stopped at " + why);
  };
  auto resolve = [&](const char* ref) { return ResolveUrl(feedUrl_, ref); };

  // A download still under way from an earlier reading must not fill the new lists.
  ++feedReading_;
  // These three lists share one index. Pictures and links are pushed in pairs, and the textures
  // get their slots once the number of links is final.
  ads->MenuAdImgLink.clear();
  ads->MenuAdLinkTo.clear();
  ads->MenuAdTextures.clear();

  // This game's own element names its first menu ad and its pages; without one, "common" names
  // the pages only.
  pugi::xml_node source;
  if (!ApplicationIdentifier.empty()) source = MainMenuAdNode.child(ApplicationIdentifier.c_str());
  if (!source) {
    Log::Info("bundle identifier node not found");
    source = MainMenuAdNode.child("common");
  } else {
    const pugi::xml_attribute linkto = source.attribute("linkto");
    if (!linkto) return stop(ApplicationIdentifier + " linkto: attribute missing");
    // The list is still empty here, so just the identifier test can refuse the link: an element
    // pointing back at this game gives no ad.
    if (!IsFoundInList(linkto.value())) {
      const char* img = source.attribute("mimg").value();
      if (*img == '\0') {
        // An empty first URL would hold back every other menu-ad picture.
        Log::Warning("---------- " + ApplicationIdentifier + " has no mimg; its menu ad is not listed");
      } else {
        ads->MenuAdImgLink.push_back(resolve(img));
        ads->MenuAdLinkTo.push_back(linkto.value());
      }
    }
  }

  // Any other resolution leaves the name null, and the reading stops with the number in its
  // status.
  const char* orientationName = nullptr;
  if (ads->Game_Resolution == GameResolution::LandScape) orientationName = "LandScape";
  if (ads->Game_Resolution == GameResolution::Portrait) orientationName = "Portrait";
  const pugi::xml_node orientation = orientationName ? MainMenuAdNode.child(orientationName) : pugi::xml_node();
  if (!orientation)
    return stop(std::string(orientationName ? orientationName : "orientation " + Str(static_cast<long>(ads->Game_Resolution))) +
                ": element missing");

  // Gaps close up in the lists: with mimg1 and mimg3 alone, the two ads take neighbouring places.
  // A picture attribute without its link stops the whole reading, whereas an empty picture costs
  // only its own entry.
  for (int k = 1; k <= kMenuAdsPerOrientation; ++k) {
    const std::string n = Str(k);
    const pugi::xml_attribute img = orientation.attribute(("mimg" + n).c_str());
    if (!img) continue;  // numbering may have gaps
    const pugi::xml_attribute linkto = orientation.attribute(("linkto" + n).c_str());
    if (!linkto) return stop(std::string(orientationName) + " linkto" + n + ": attribute missing");
    if (*img.value() == '\0') {
      Log::Warning("---------- " + std::string(orientationName) + " mimg" + n + " is empty; not listed");
      continue;
    }
    if (!IsFoundInList(linkto.value())) {
      ads->MenuAdImgLink.push_back(resolve(img.value()));
      ads->MenuAdLinkTo.push_back(linkto.value());
    }
  }

  // A missing source becomes fatal only here, after the menu ads, because the orientation element
  // alone is enough to list those.
  if (!source) return stop("the pages: neither a " + ApplicationIdentifier + " element nor common");
  if (const pugi::xml_attribute a = source.attribute("MgLink"))
    ads->MgLink = resolve(a.value());
  else
    Log::Warning("---------- " + std::string(source.name()) + " has no MgLink; the more-games page stays as it was");
  if (const pugi::xml_attribute a = source.attribute("exitLink"))
    ads->ExitLink = resolve(a.value());
  else
    Log::Warning("---------- " + std::string(source.name()) + " has no exitLink; the exit page stays as it was");

  // Optional: without it the tiles of an earlier reading stay as they are.
  MoreGamesNode = MainMenuAdNode.child("moregames");
  if (MoreGamesNode) {
    // Each tile pairs picture k with link k; one without the other is left out.
    ads->MgImgLinkList.clear();
    ads->MgLinkToList.clear();
    for (int k = 1; k <= kMoreGamesTiles; ++k) {
      const std::string n = Str(k);
      const pugi::xml_attribute img = MoreGamesNode.attribute(("mgImgLink" + n).c_str());
      if (!img || *img.value() == '\0') continue;
      const pugi::xml_attribute link = MoreGamesNode.attribute(("mgLinkto" + n).c_str());
      if (!link) {
        Log::Warning("---------- moregames mgImgLink" + n + " has no mgLinkto" + n + "; the tile is left out");
        continue;
      }
      const std::string linkText = link.value();
      // Tiles for this game are left out. Unlike the menu ads, tiles may repeat a link or a
      // picture, which DownloadImg uses to save requests.
      if (!ApplicationIdentifier.empty() && linkText.find(ApplicationIdentifier) != std::string::npos) continue;
      ads->MgImgLinkList.push_back(resolve(img.value()));
      ads->MgLinkToList.push_back(linkText);
    }
    // One empty slot per tile, needed before the first download: DownloadImg refuses an index
    // outside this list, and TileFinished takes its size as the number of tiles to wait for.
    ads->MgImgList.assign(ads->MgImgLinkList.size(), nullptr);
    NextMGIndex = 0;
    tilesFinished_ = 0;
    mgListRequested_ = false;
    // Starts just tile 0; each finished tile starts the one after it.
    if (!ads->MgImgLinkList.empty()) StartRoutine(DownloadImg(ads->MgImgLinkList[0], 0));
  }

  // Comes after both page addresses are set, so a handler that reads them gets the ones from this
  // feed.
  if (links.loadDummyUrls) links.loadDummyUrls();

  // The slots must exist before the first picture arrives, since it is stored by index.
  ads->MenuAdTextures.assign(ads->MenuAdImgLink.size(), nullptr);
  if (!ads->MenuAdImgLink.empty() && !ads->MenuAdImgLink[0].empty()) StartRoutine(LoadMenuAd(0));
  feedStatus = "read";
}

// Loads picture 0 alone and, once it has arrived, the rest side by side. If picture 0 fails, the
// others are not requested and the menu is not opened from here.
eng::Routine XMLLoadHandler::LoadMenuAd(int Index) {
  AdManager* ads = AdManager::instance;
  if (!ads || Index < 0 || static_cast<size_t>(Index) >= ads->MenuAdImgLink.size()) co_return;
  Log::Info("---- LoadMenuAd Index=" + Str(Index));
  // Compared again after the wait. If reading 1 asked for the picture and a new feed has made it
  // reading 2, the index belongs to lists that are gone and the picture is dropped.
  const unsigned reading = feedReading_;
  std::shared_ptr<RemoteFetch> fetch = Fetcher().FetchPicture(ads->MenuAdImgLink[Index]);
  co_await eng::WaitFor(fetch);
  // AdManager may have been destroyed or replaced during the wait, so the earlier pointer must not
  // be used.
  ads = AdManager::instance;
  if (!ads || reading != feedReading_) co_return;
  if (fetch->failed()) {
    Log::Info("menuAd not loaded=" + fetch->error());
    co_return;
  }
  Log::Info("------------- MenuAdDownloaded Index=" + Str(Index) +
            ":::MenuadinPages=" + Str(Slot(ads->MenuAdInPages, 0)));
  if (static_cast<size_t>(Index) < ads->MenuAdTextures.size()) ads->MenuAdTextures[Index] = fetch->picture();
  // Just the first picture goes on to the menu and the remaining downloads; without this exit,
  // each later picture would start them all again.
  if (Index != 0) co_return;
  if (links.showMenuAdPicture) links.showMenuAdPicture(fetch->picture());
  ads->SetCurrentMenuAdIndex();
  // The menu waits for this picture when its page shows a menu ad.
  if (MenuSceneMayOpenEarly() && Slot(ads->MenuAdInPages, 0) == 1) OpenMenuSceneNow();
  for (size_t i = 1; i < ads->MenuAdImgLink.size(); ++i) StartRoutine(LoadMenuAd(static_cast<int>(i)));
}

// Finds another tile with the same address whose picture is already there, else -1. With addresses
// a, b, a, tile 2 gets 0 if tile 0 has its picture; if that download failed, the slot is empty and
// tile 2 makes its own request. An index out of range is thrown and caught within the method, so
// it is logged and also gives -1.
int XMLLoadHandler::IsFoundMGLink(int Index) {
  try {
    const AdManager* ads = AdManager::instance;
    if (!ads) return -1;
    const auto& urls = ads->MgImgLinkList;
    if (Index < 0 || static_cast<size_t>(Index) >= urls.size())
      throw std::out_of_range("index " + Str(Index) + " outside the " + Str(static_cast<long>(urls.size())) + " tiles");
    for (size_t i = 0; i < urls.size(); ++i) {
      if (static_cast<int>(i) == Index) continue;
      if (urls[i] == urls[Index] && i < ads->MgImgList.size() && ads->MgImgList[i]) return static_cast<int>(i);
    }
  } catch (const std::exception& e) {
    Log::Info(std::string("XMLLoadHandler IsFoundMGLink error =") + e.what());
  }
  return -1;
}

// Past the last tile nothing starts, which ends the chain.
void XMLLoadHandler::StartNextTile() {
  const AdManager* ads = AdManager::instance;
  if (ads && NextMGIndex >= 0 && static_cast<size_t>(NextMGIndex) < ads->MgImgLinkList.size())
    StartRoutine(DownloadImg(ads->MgImgLinkList[NextMGIndex], NextMGIndex));
}

// Counts loaded, copied and failed tiles alike, so a failure cannot keep the list from being made.
// With three tiles the first two calls return early and the third asks for a list of 3.
void XMLLoadHandler::TileFinished() {
  ++tilesFinished_;
  AdManager* ads = AdManager::instance;
  if (!ads || mgListRequested_ || tilesFinished_ < ads->MgImgList.size()) return;
  if (links.isCreatedMGList && links.isCreatedMGList()) return;
  // Set before the call, so a link that throws is not tried again for this feed.
  mgListRequested_ = true;
  try {
    if (links.createMGList) links.createMGList(static_cast<int>(ads->MgImgList.size()));
  } catch (const std::exception& e) {
    Log::Info(std::string("XMLLoadHandler DownloadImg error 333=") + e.what());
  }
}

// Takes the address by value because the routine lives on across the wait, while the list element
// it came from can be cleared by a new reading.
eng::Routine XMLLoadHandler::DownloadImg(std::string url, int Index) {
  AdManager* ads = AdManager::instance;
  if (!ads || Index < 0 || static_cast<size_t>(Index) >= ads->MgImgList.size()) co_return;
  const int same = IsFoundMGLink(Index);
  // Set before either path reaches StartNextTile, which reads it.
  NextMGIndex = Index + 1;
  if (same != -1) {
    // The same picture is already there.
    try {
      ads->MgImgList[Index] = ads->MgImgList[same];
    } catch (const std::exception& e) {
      Log::Info(std::string("XMLLoadHandler DownloadImg error 222=") + e.what());
    }
    // Counted before the next tile starts: a copy of a copy finishes inside this call.
    TileFinished();
    StartNextTile();
    co_return;
  }
  const unsigned reading = feedReading_;
  std::shared_ptr<RemoteFetch> fetch = Fetcher().FetchPicture(url);
  co_await eng::WaitFor(fetch);
  ads = AdManager::instance;
  // A tile from an older reading leaves without being counted or starting another, so the old
  // chain ends here and the new reading's count stays right.
  if (!ads || reading != feedReading_ || static_cast<size_t>(Index) >= ads->MgImgList.size()) co_return;
  if (fetch->failed()) {
    Log::Info("XMLLoadHandler DownloadImg error 1111=" + fetch->error());
  } else {
    // An exception while making the sprite is treated like a failed download, so the steps after
    // it still run.
    try {
      ads->MgImgList[Index] = eng::ui::Sprite::Create(fetch->picture(), {}, {0.f, 0.f});
    } catch (const std::exception& e) {
      Log::Info(std::string("XMLLoadHandler DownloadImg error 1111=") + e.what());
    }
  }
  // A failed tile keeps an empty slot; the chain goes on, so one bad picture costs one tile.
  TileFinished();
  StartNextTile();
}

// --- Dump

void RegisterXMLLoadHandlerDump() {
  eng::StateDump::Register("XMLLoadHandler", [] {
    nlohmann::json j;
    const XMLLoadHandler* x = XMLLoadHandler::Instance;
    j["instance"] = x != nullptr;
    if (!x) return j;
    j["IsXmlDataLoaded"] = x->IsXmlDataLoaded;
    j["commonStatus"] = x->commonStatus;
    j["feedStatus"] = x->feedStatus;
    j["MainNode"] = static_cast<bool>(x->MainNode);
    j["MainMenuAdNode"] = static_cast<bool>(x->MainMenuAdNode);
    j["MoreGamesNode"] = static_cast<bool>(x->MoreGamesNode);
    j["NextMGIndex"] = x->NextMGIndex;
    j["moreGamesViewRequested"] = x->moreGamesViewRequested();
    if (const AdManager* a = AdManager::instance) {
      // Gives one flag per slot, so the dump shows which pictures have arrived and which slots are
      // still empty.
      auto arrived = [](const auto& slots) {
        nlohmann::json flags = nlohmann::json::array();
        for (const auto& s : slots) flags.push_back(static_cast<bool>(s));
        return flags;
      };
      j["MenuAdLinkTo"] = a->MenuAdLinkTo;
      j["menuAdPictures"] = arrived(a->MenuAdTextures);
      j["CurrentMenuAdIndex"] = a->CurrentMenuAdIndex;
      j["MgLinkToList"] = a->MgLinkToList;
      j["tilePictures"] = arrived(a->MgImgList);
      j["MgLink"] = a->MgLink;
      j["ExitLink"] = a->ExitLink;
    }
    return j;
  });
}
