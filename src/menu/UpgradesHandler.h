#pragma once
// The rifle upgrade page: one rifle of the 30 at a time, as a 3D model that pops in and turns
// under a drag, with its name, five stat figures and bars. Next and previous browse the rifles;
// a rifle the player owns becomes the selected rifle the moment it is shown, a locked one shows its
// price and buys on the spot with enough coins. Rifle 3 can also be had for five rewarded videos.
//
// Everything that lasts goes to the stored player state (StaticVariables and the "VideoForGun_"
// counters). Scene fields are set by the page's builder; a missing one is skipped.
//
// When the page opens it mends what a bad store could hold (a selected rifle out of 1..30, an
// unlock string of the wrong length or with stray characters, rifle 1 locked, a negative balance),
// logging what it mended; it never takes away a rifle or coins the player has.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "core/Object.h"

namespace eng::ui {
class CanvasGroup;
class Image;
class Text;
}  // namespace eng::ui

class UpgradesHandler : public eng::Component {
 public:
  // The shown rifle's scale: the page's 3D view is laid out for it.
  static constexpr float kModelScale = 16.85f;
  static constexpr float kPopInSeconds = 0.5f;
  // Prefix of the stored video counters, followed by the rifle number.
  static constexpr const char* kVideoCountPrefix = "VideoForGun_";

  // --- State
  int32_t Gunprice = 0;
  eng::Vec3 _stPt{0.f}, _edPt{0.f};
  int32_t iSelectedGun = 1;
  int32_t iPrevGun = 0;
  int32_t video_3rdGun = 5;

  // --- Scene fields
  eng::ui::CanvasGroup* _baseGroup = nullptr;  // the page's controls, faded out during a drag
  eng::SceneObject* obj_Next = nullptr;
  eng::SceneObject* Obj_Prev = nullptr;
  eng::Ref<eng::SceneObject> _GunsParent;        // holds every model; turned by dragging
  std::vector<eng::Ref<eng::SceneObject>> _Guns;  // by rifle number - 1
  eng::SceneObject* obj_Play = nullptr;
  eng::SceneObject* obj_Buy = nullptr;
  eng::SceneObject* obj_WatchVideo = nullptr;  // the video counter panel
  eng::SceneObject* obj_sharetounlock = nullptr;
  eng::SceneObject* obj_Select = nullptr;
  eng::ui::Text* txt_VideoCount = nullptr;
  eng::ui::Text* txt_Cost = nullptr;
  eng::ui::Image *_Accuracy = nullptr, *_FireRate = nullptr, *_Reloadtime = nullptr, *_BulletCount = nullptr,
                 *_Zoom = nullptr;
  eng::ui::Text *txt_Name = nullptr, *txt_Accuracy = nullptr, *txt_FireRate = nullptr, *txt_Reloadtime = nullptr,
                *txt_BulletCount = nullptr, *txt_Zoom = nullptr;
  // The shown rifle's number and the damage a body hit does with it (StaticVariables::_bullethitValues):
  // what sets the rifles apart most in a mission, which the five stats do not show.
  eng::ui::Text* txt_Info = nullptr;

  void OnCreated() override;
  // Mends the store, shows the rifle holder and the stored selected rifle.
  void OnEnabled() override;
  // Hides the rifle holder, so the model does not stand behind the other pages.
  void OnDisabled() override;

  void OnButtonClick(const std::string& _btnName);
  void OnNextClick();
  void OnPrevClick();
  void OnBuyClick();
  void OnBuySuccess();
  void Setgunprice();
  void SetUnlockData();
  void SetSelectedGun();
  void SetSelectedGunDetails();
  void CheckNextPrevButton();

  // Two ways of asking for a rewarded video for the shown rifle; each success counts a video for
  // it and the fifth for rifle 3 unlocks it. OnWatchVideo shows the counter panel; the other
  // refreshes the page. The page's watch button calls OnVideoWatchSuccess.
  void OnWatchVideo();
  void OnVideoWatchSuccess(int mState = 0);

  // Shares, then unlocks the shown rifle a second later.
  void Sharetounlock();
  void shareunlockgun();

  // Pointer events of the rifle area, with the pointer's screen position.
  void OnPointerEnter(eng::Vec2 pointer);
  void OnDrag(eng::Vec2 pointer);
  void OnPointerExit();
  void ChangeCanvasGroupValues(float val);

  // The price of rifle n, by the five ranges tested in order; `unchanged` when none matches.
  static int32_t PriceOf(int32_t n, int32_t unchanged);
  // Hundredths in their shortest decimal form: 250 "2.5", 300 "3", 201 "2.01".
  static std::string ShortDecimal(int32_t hundredths);
  static std::string VideoCountKey(int32_t n);
  // The stored video count of rifle n (a negative one reads as 0, with a warning).
  static int32_t VideoCount(int32_t n);
  // One more finished video for rifle n, stored (rifle 3 unlocks at `needed`); the new count.
  static int32_t CountWatchedVideo(int32_t n, int32_t needed);

 private:
  // Rifle 3's video offer and the rifle's number and damage; after SetSelectedGun's own steps.
  void ShowOffersAndInfo();
  void MendStoredState();
  eng::SceneObject* ModelOf(int32_t n) const;
};

// Adds the "UpgradesHandler" section: shown rifle, price, visible controls, stats, model scale.
void RegisterUpgradesHandlerDump();
