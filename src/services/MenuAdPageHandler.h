#pragma once
// The full-screen menu-ad page: one promotional picture of the feed; a tap on it opens the link
// of that picture and closes the page, the close button (growing in 2.5 s after the page shows)
// closes it. AdManager's pacing decides when it opens (links.openMenuAd, set here when created).
//
// The page object holds this component and starts hidden; Open() shows it menuAdDelay seconds
// later (showMenuAd by name). While it is open AdManager::IsMenuadloaded is true; closing advances
// the picture rotation. `instance` is set when created and cleared when destroyed.
#include <memory>
#include <string>

#include "core/Component.h"

namespace eng::ui {
class Image;
class Texture2D;
}  // namespace eng::ui

class MenuAdPageHandler : public eng::Component {
 public:
  static MenuAdPageHandler* instance;

  static constexpr float kFadeSeconds = 1.f;
  static constexpr float kCloseDelaySeconds = 2.5f;
  static constexpr float kCloseGrowSeconds = 0.4f;

  eng::ui::Image* MenuAdImg = nullptr;     // the backdrop that fades in with the picture
  eng::ui::Image* MenuAdImgNew = nullptr;  // the promotional picture
  eng::SceneObject* CloseBtn = nullptr;
  int OpenedMenuAdIndex = -1;  // the feed position of the picture shown

  // The last link a tap opened (for the dump); empty until then.
  std::string lastOpenedURL;

  void OnCreated() override;
  void OnDestroyed() override;

  void Open();
  void showMenuAd();
  void Close();
  void MenuAdClick();

  // Puts a picture of the feed on MenuAdImgNew (null: the picture is taken away).
  void SetPicture(const std::shared_ptr<eng::ui::Texture2D>& picture);
  // AdManager's openMenuAd: the picture of feed position `slot`, then Open().
  void OpenWithPicture(int slot);

  bool isOpen() const { return open_; }
  bool shown() const;
  bool hasPicture() const;

 private:
  bool open_ = false;
};

// Adds the "MenuAdPageHandler" section to the automation driver's dump.
void RegisterMenuAdPageDump();
