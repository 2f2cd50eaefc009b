#pragma once
// The watch-a-video rifle offer: a pop-up that offers the first locked rifle of a short list for
// one rewarded video. Its visual variants take turns from one opening to the next (the turn is
// stored, so it goes on across runs); its buttons appear 3 s after it opens, a wait that stands
// still while the menu-ad page is open.
//
// Obj is set when created and cleared when destroyed. A pop-up of the mission-complete type also
// offers itself to AdManager (links.openUpgradeUnlockPopup) for as long as it exists, so that
// CheckUpgradeUnlockPopup can open it; it releases the waiting continuation when it closes.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"

namespace eng::ui {
class Image;
struct Sprite;
}  // namespace eng::ui

enum class Watchvideopopuptype : int32_t { None = 0, Sessionbased = 1, Levelcompeltebased = 2 };
std::string_view WatchvideopopuptypeName(Watchvideopopuptype t);  // "" for a value that is no member

class Watchvideoupgradescript : public eng::Component {
 public:
  static Watchvideoupgradescript* Obj;

  // Stored index of the variant the next opening shows.
  static constexpr std::string_view kVariantKey = "Watchvideoupgradepopup";
  static constexpr float kRevealSeconds = 3.f;

  // --- Scene fields
  std::vector<std::shared_ptr<eng::ui::Sprite>> Allweaponsimgs;  // by rifle number - 1
  std::vector<eng::ui::Image*> Allgunimagesinpopup;              // the picture slot of each variant
  Watchvideopopuptype Currentpopuptype = Watchvideopopuptype::None;
  std::vector<eng::SceneObject*> Rewardpopuptypes;  // the variants (panels)
  std::vector<eng::SceneObject*> Allclaimsbuttons;  // revealed 3 s after opening

  // --- State
  int32_t Popuptype = 0;
  bool Popupopened = false;
  float timervalue = 0.f;
  int32_t _val = -1;                            // zero-based rifle on offer; -1 none
  std::vector<int32_t> _iLCItems{2, 4, 6};      // rifles 3, 5, 7
  std::vector<int32_t> _iSessionBasedItems{3, 5};  // rifles 4, 6

  // Becomes Obj, takes the stored variant, hides every variant and then itself.
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  // Counts towards revealing the buttons.
  void OnAfterFrame() override;
  void OnDestroyed() override;

  // True when it opened: a rifle of the type's list is still locked (the first one is offered).
  bool Open(Watchvideopopuptype temp);
  void EnableWatchvideoupgradepopup();
  // Watch button: a rewarded video; when watched to the end the rifle on offer is unlocked and
  // the pop-up closes. Otherwise it stays open.
  void WatchvideoUpgradebuttonfunction();
  // Close button: hides the pop-up and releases AdManager's waiting continuation.
  void Closebuttonfunction();

 private:
  void RevealButtons();
  std::vector<eng::Vec3> variantRest_;  // each variant's place, where its slide-in ends
  bool linked_ = false;                 // offered to AdManager
};

// Adds the "Watchvideoupgradescript" section (open, variant, rifle on offer, timer, buttons).
void RegisterWatchvideoupgradescriptDump();
