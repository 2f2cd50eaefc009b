/*
 * Fills a promotion tile from AdManager's lists of links and pictures and opens the chosen link on
 * a press. Configure runs each time the component is enabled: it picks an index, copies the links,
 * and shows or hides the tile. The press handler works from that index and those copies, not from
 * AdManager.
 */
#include "services/Internaladvertisement.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "ads/PromoLink.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "ui/Button.h"
#include "ui/Image.h"

using eng::Log;

void Internaladvertisement::OnEnabled() { Configure(); }

void Internaladvertisement::Hide() {
  if (Tile) Tile->SetActive(false);
}

void Internaladvertisement::Configure() {
  const AdManager* ads = AdManager::instance;
  if (!ads || ads->IsMoreGamesOn == 0) {
    Hide();
    return;
  }
  try {
    const auto& links = ads->MgLinkToList;
    const auto& pictures = ads->MgImgList;
    if (links.empty() || pictures.empty()) {
      Hide();
      return;
    }
    const int wanted = static_cast<int>(Advertisementgames);
    // A position outside the list falls back to the first link: with 4 links, 3 stays 3 but 6
    // becomes 0.
    Gameindexvalue = wanted >= 0 && static_cast<size_t>(wanted) < links.size() ? wanted : 0;
    for (size_t i = 0; i < links.size() && i < kLinks; ++i) Gamenavigationlinks[i] = links[i];
    // The picture list can be shorter than the link list, and operator[] does not check. The throw
    // goes to the catch below, which logs it and leaves the tile's visibility as it was.
    if (static_cast<size_t>(Gameindexvalue) >= pictures.size())
      throw std::out_of_range("no picture slot " + std::to_string(Gameindexvalue));
    // The slot exists but holds no picture yet; the tile stays hidden until a later Configure
    // finds one.
    if (!pictures[Gameindexvalue]) {
      Log::Error("------ MoreGame Image not loaded yet");
      Hide();
      return;
    }
    if (Gameimage) Gameimage->sprite = pictures[Gameindexvalue];
    if (Tile) Tile->SetActive(true);
    // Zero means no listener was added yet. Without this test each enabling would add another, and
    // one press would open the link several times.
    if (Button && listener_ == 0) listener_ = Button->onClick.AddListener([this] { Advertisementgamesbuttonclicked(); });
  } catch (const std::exception& e) {
    Log::Info(std::string("--------- Internal Advertisement Got Error =") + e.what());
  }
}

void Internaladvertisement::Advertisementgamesbuttonclicked() {
  // Gameindexvalue was checked against the list's length, which may exceed kLinks, so the array
  // bound needs its own test.
  if (Gameindexvalue < 0 || static_cast<size_t>(Gameindexvalue) >= kLinks) {
    Log::Error("promotion tile: position " + std::to_string(Gameindexvalue) + " has no link; nothing opened");
    return;
  }
  const std::string& link = Gamenavigationlinks[Gameindexvalue];
  if (OpenPromoLink(link, "Internaladvertisement")) {
    lastOpenedURL = link;
    ++linksOpened;
  }
}

bool Internaladvertisement::tileShown() const { return Tile && Tile->activeInTree(); }

void RegisterInternaladvertisementDump() {
  eng::StateDump::Register("Internaladvertisement", [] {
    nlohmann::json tiles = nlohmann::json::object();
    for (Internaladvertisement* t : eng::FindAll<Internaladvertisement>(true)) {
      nlohmann::json j;
      j["Advertisementgames"] = static_cast<int>(t->Advertisementgames);
      j["Gameindexvalue"] = t->Gameindexvalue;
      j["shown"] = t->tileShown();
      j["picture"] = t->Gameimage && t->Gameimage->sprite != nullptr;
      j["lastOpenedURL"] = t->lastOpenedURL;
      // Keyed by object name, so of two tiles with the same name only the later one appears.
      tiles[t->sceneObject().name] = j;
    }
    return tiles;
  });
}
