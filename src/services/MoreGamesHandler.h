#pragma once
// The in-game more-games view: one promoted game of the feed at a time, the next one at each
// opening (the position shown last is stored under "LastShownMGIndex", so the turn goes on across
// runs). A tap on the tile opens its link. The feed builds the view (CreateMGList) once its last
// tile picture has arrived; AdManager's ShowLCMoreGames / HideLCMoreGames open and close it (links
// set here when created).
//
// MGList holds one tile object per feed position (at least XMLLoadHandler::kMoreGamesTiles), each
// with an image (its picture) and a button. `instance` is set when created and cleared when
// destroyed; the view hides itself when created.
#include <string>
#include <vector>

#include "core/Component.h"

namespace eng::ui {
class Image;
}

class MoreGamesHandler : public eng::Component {
 public:
  static MoreGamesHandler* instance;
  static constexpr const char* kLastShownMGIndexKey = "LastShownMGIndex";

  std::vector<eng::SceneObject*> MGList;
  // The image of each tile, at the same position as MGList.
  std::vector<eng::ui::Image*> MGImages;
  bool IsCreatedMGList = false;
  int MgListCount = 0;

  std::string lastOpenedURL;  // for the dump
  int shownIndex = -1;        // the tile shown, -1 none

  void OnCreated() override;
  void OnDestroyed() override;

  void CreateMGList(int count);
  void Open();
  void SetMGList();
  void Close();
  void MGBtnClick(int index);

  bool isOpen() const;
};

// Adds the "MoreGamesHandler" section to the automation driver's dump.
void RegisterMoreGamesDump();
