#pragma once
// A promotion tile: a small fixed button that shows one entry of the more-games feed and opens its
// link when tapped. It configures itself each time it becomes active; with more-games switched
// off (AdManager::IsMoreGamesOn 0), no feed, or its picture not arrived yet, it hides its `Tile`.
//
// The component sits on an object that stays active (the slot); `Tile` is the child that holds
// Gameimage and the button and is what shows or hides, so the slot can become active again.
#include <array>
#include <string>

#include "core/Component.h"

namespace eng::ui {
class Button;
class Image;
}  // namespace eng::ui

// The feed position a tile shows.
enum class Games { Game1 = 0, Game2 = 1, Game3 = 2, Game4 = 3, Game5 = 4 };

class Internaladvertisement : public eng::Component {
 public:
  static constexpr size_t kLinks = 5;

  eng::SceneObject* Tile = nullptr;
  eng::ui::Image* Gameimage = nullptr;
  eng::ui::Button* Button = nullptr;
  Games Advertisementgames = Games::Game1;
  // Until the feed fills them, every place holds the scene's one store-page link. Feed links past
  // the fifth are not copied: a tile only ever opens the link at its own position.
  std::array<std::string, kLinks> Gamenavigationlinks;
  int Gameindexvalue = 0;

  std::string lastOpenedURL;  // for the dump
  int linksOpened = 0;

  void OnEnabled() override;
  void Advertisementgamesbuttonclicked();

  bool tileShown() const;

 private:
  void Configure();
  void Hide();
  int listener_ = 0;  // the button's click listener, added once
};

// Adds the "Internaladvertisement" section (one entry per tile) to the automation driver's dump.
void RegisterInternaladvertisementDump();
