/*
 * Shows one tile of the promoted games per opening and moves on by one each time. The feed reader
 * calls CreateMGList through its link to put the pictures on the tiles; until then Open refuses.
 * Open clears all tiles and lets SetMGList pick the next one, whose position is kept both in
 * shownIndex and in the preferences. MGList, MGImages and AdManager's picture and link lists are
 * all read by the same feed position, so their order has to agree.
 */
#include "services/MoreGamesHandler.h"

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "ads/PromoLink.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"
#include "services/XMLLoadHandler.h"
#include "state/GameStatics.h"
#include "ui/Image.h"
#include "ui/Texture.h"

using eng::Log;

MoreGamesHandler* MoreGamesHandler::instance = GameStatic(&instance, "MoreGamesHandler::instance", nullptr);

void MoreGamesHandler::OnCreated() {
  instance = this;
  IsCreatedMGList = false;
  if (AdManager* ads = AdManager::instance) {
    ads->links.openMoreGames = [] { if (instance) instance->Open(); };
    ads->links.closeMoreGames = [] { if (instance) instance->Close(); };
  }
  if (XMLLoadHandler* xml = XMLLoadHandler::Instance) {
    xml->links.isCreatedMGList = [] { return instance && instance->IsCreatedMGList; };
    xml->links.createMGList = [](int count) { if (instance) instance->CreateMGList(count); };
    // Made after the feed's pictures arrived: it would not be told again.
    if (xml->moreGamesViewRequested() && AdManager::instance)
      CreateMGList(static_cast<int>(AdManager::instance->MgImgList.size()));
  }
  sceneObject().SetActive(false);
}

void MoreGamesHandler::OnDestroyed() {
  // A view that is no longer the registered one must leave the links alone, since they now serve
  // its successor.
  if (instance != this) return;
  instance = nullptr;
  if (AdManager* ads = AdManager::instance) ads->links.openMoreGames = ads->links.closeMoreGames = nullptr;
  if (XMLLoadHandler* xml = XMLLoadHandler::Instance) {
    xml->links.isCreatedMGList = nullptr;
    xml->links.createMGList = nullptr;
  }
}

// Picture i goes to tile i. `count` becomes the length of the turn in SetMGList, while the copying
// goes by the size of MgImgList.
void MoreGamesHandler::CreateMGList(int count) {
  MgListCount = count;
  IsCreatedMGList = true;
  const AdManager* ads = AdManager::instance;
  if (!ads) return;
  for (size_t i = 0; i < ads->MgImgList.size(); ++i) {
    if (i >= MGImages.size() || !MGImages[i]) {
      Log::Warning("more-games view: no tile for feed position " + std::to_string(i) + "; it is never shown");
      continue;
    }
    MGImages[i]->sprite = ads->MgImgList[i];
  }
}

void MoreGamesHandler::Open() {
  const AdManager* ads = AdManager::instance;
  if (!ads || ads->MgImgList.empty()) return;
  // Before the view is built its tiles have no pictures: nothing worth showing yet.
  if (!IsCreatedMGList) {
    Log::Info("more-games view: the feed's pictures are still coming; not opened");
    return;
  }
  sceneObject().SetActive(true);
  // Close hides only the view object, so the tile of the last opening is still active in itself
  // and would show beside the new one.
  for (eng::SceneObject* tile : MGList)
    if (tile) tile->SetActive(false);
  shownIndex = -1;
  SetMGList();
}

void MoreGamesHandler::SetMGList() {
  if (MGList.empty()) return;
  const int last = eng::Preferences::GetInt(kLastShownMGIndexKey, -1);
  // With five games, a stored 1 gives 2, and a stored 4 gives 5, which is not below 5, so the turn
  // wraps to 0. Nothing stored reads as -1 and also gives 0.
  int next = last + 1 < MgListCount ? last + 1 : 0;
  // Only a stored value below -1 gets here: -3 gives -2, which the size_t cast below would turn
  // into a huge number.
  if (next < 0) {
    Log::Warning("more-games view: stored " + std::string(kLastShownMGIndexKey) + " " + std::to_string(last) +
                 " is not a position; starting again from 0");
    next = 0;
  }
  // The feed can hold more games than there are tiles: with seven pictures and five tiles,
  // position 5 falls back to tile 0. The 0 is what gets stored, so the next opening goes on with
  // tile 1.
  if (static_cast<size_t>(next) >= MGList.size() || !MGList[next]) {
    Log::Warning("more-games view: no tile " + std::to_string(next) + "; showing tile 0");
    next = 0;
  }
  if (MGList[next]) MGList[next]->SetActive(true);
  shownIndex = next;
  eng::Preferences::SetInt(kLastShownMGIndexKey, next);
}

void MoreGamesHandler::Close() { sceneObject().SetActive(false); }

void MoreGamesHandler::MGBtnClick(int index) {
  const AdManager* ads = AdManager::instance;
  // The index comes from the tile tapped and is checked against the links, which may be fewer than
  // the tiles.
  if (!ads || index < 0 || static_cast<size_t>(index) >= ads->MgLinkToList.size()) {
    Log::Error("more-games view: no link for tile " + std::to_string(index) + "; nothing opened");
    return;
  }
  const std::string& link = ads->MgLinkToList[index];
  if (OpenPromoLink(link, "MoreGamesHandler")) lastOpenedURL = link;
}

bool MoreGamesHandler::isOpen() const { return sceneObject().selfActive(); }

void RegisterMoreGamesDump() {
  eng::StateDump::Register("MoreGamesHandler", [] {
    nlohmann::json j;
    const MoreGamesHandler* m = MoreGamesHandler::instance;
    j["instance"] = m != nullptr;
    if (!m) return j;
    j["open"] = m->isOpen();
    j["IsCreatedMGList"] = m->IsCreatedMGList;
    j["MgListCount"] = m->MgListCount;
    j["shownIndex"] = m->shownIndex;
    // shownIndex was checked against MGList only, so MGImages needs its own bounds and null checks
    // here.
    j["picture"] = m->shownIndex >= 0 && static_cast<size_t>(m->shownIndex) < m->MGImages.size() &&
                   m->MGImages[m->shownIndex] && m->MGImages[m->shownIndex]->sprite != nullptr;
    j["LastShownMGIndex"] = eng::Preferences::GetInt(MoreGamesHandler::kLastShownMGIndexKey, -1);
    j["lastOpenedURL"] = m->lastOpenedURL;
    return j;
  });
}
