#pragma once
// The rate pop-up of the shared canvas: the player picks one to five stars; four or more offer
// the store page (Rate), fewer a plain thank-you. Either stores "IsRated" so the pop-up is offered
// no more, and tells RateSuccessCallBack's subscribers (the rate buttons). Every way of closing
// releases the page waiting on AdManager's rate check.
//
// `instance` is set when created and cleared when destroyed; the pop-up hides itself when created.
#include <string>
#include <vector>

#include "core/Component.h"
#include "ui/Event.h"

namespace eng::ui {
class Text;
}

// The event type of RateSuccessCallBack: listeners without arguments.
struct RateSuccessCheck : eng::ui::Event<> {
  size_t size() const { return listenerCount(); }  // for the statics dump
};

class RatePopHandler : public eng::Component {
 public:
  static RatePopHandler* instance;
  // Told when the player rates or thanks; subscribers add and remove themselves.
  static RateSuccessCheck RateSuccessCallBack;

  static constexpr int kStoreStars = 4;  // the fewest stars that offer the store page
  static constexpr float kPayAfterSeconds = 2.f;

  eng::SceneObject* PopUp = nullptr;
  std::vector<eng::SceneObject*> FillStars;  // lit stars, in order
  eng::SceneObject* RateBtn = nullptr;
  eng::SceneObject* ThankYouBtn = nullptr;
  eng::ui::Text* Desc = nullptr;
  // This game's store page ("market://details?id=" and the package identifier); set in the scene.
  std::string StoreLink;

  void OnCreated() override;
  void OnDestroyed() override;

  void Open();
  // Releases the waiting rate check, then hides.
  void Close();
  // Lights the first StarCount stars (stars lit before stay lit) and shows Rate or thank-you.
  // A count outside 1..FillStars is clamped, with a warning.
  void StarClick(int StarCount);
  void ThankYouClick();
  void RateClick();

  bool isOpen() const;
  int litStars() const;

  static std::string StoreLinkFor(const std::string& applicationId);
};

// Adds the "RatePopHandler" section to the automation driver's dump.
void RegisterRatePopDump();
