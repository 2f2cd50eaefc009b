/*
 * Shows one promotional picture over the menu and sends a tap to its link. AdManager calls
 * OpenWithPicture through a link set in OnCreated; that puts up the picture, and Open notes the
 * feed position and starts a delayed call by name, after which showMenuAd activates the object and
 * starts the tweens. A tap ends in Close, whatever became of its link. open_ and IsMenuadloaded
 * are set from Open on, so they are already true during the delay, before the page can be seen.
 */
#include "services/MenuAdPageHandler.h"

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "ads/PromoLink.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "services/XMLLoadHandler.h"
#include "state/GameStatics.h"
#include "tween/Tween.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Texture.h"

using eng::Log;

MenuAdPageHandler* MenuAdPageHandler::instance = GameStatic(&instance, "MenuAdPageHandler::instance", nullptr);

namespace {
// The picture's frame fades with everything in it when it carries a group, else alone.
void SetAlpha(eng::ui::Image* img, float a) {
  if (!img) return;
  if (auto* group = img->sceneObject().GetComponent<eng::ui::CanvasGroup>())
    group->alpha = a;
  else
    img->color.w = a;
}
}  // namespace

void MenuAdPageHandler::OnCreated() {
  instance = this;
  DefineOperation("showMenuAd", [this] { showMenuAd(); });
  // The callback captures nothing and looks up `instance` when it runs, so a call without a page
  // does nothing. It is wired only if AdManager exists by now.
  if (AdManager* ads = AdManager::instance) ads->links.openMenuAd = [](int slot) {
    if (instance) instance->OpenWithPicture(slot);
  };
  if (XMLLoadHandler* xml = XMLLoadHandler::Instance) xml->links.showMenuAdPicture = [](const auto& picture) {
    if (instance) instance->SetPicture(picture);
  };
  sceneObject().SetActive(false);
}

void MenuAdPageHandler::OnDestroyed() {
  // Only the registered page unhooks the links; an older one destroyed after a newer took over
  // would otherwise cut the newer one off.
  if (instance != this) return;
  instance = nullptr;
  if (AdManager::instance) AdManager::instance->links.openMenuAd = nullptr;
  if (XMLLoadHandler::Instance) XMLLoadHandler::Instance->links.showMenuAdPicture = nullptr;
}

void MenuAdPageHandler::SetPicture(const std::shared_ptr<eng::ui::Texture2D>& picture) {
  if (!MenuAdImgNew) return;
  MenuAdImgNew->sprite = picture ? eng::ui::Sprite::Create(picture) : nullptr;
}

void MenuAdPageHandler::OpenWithPicture(int slot) {
  const AdManager* ads = AdManager::instance;
  // A slot outside the loaded textures leaves the picture as it was, and Open still runs.
  if (ads && slot >= 0 && static_cast<size_t>(slot) < ads->MenuAdTextures.size())
    SetPicture(ads->MenuAdTextures[slot]);
  Open();
}

void MenuAdPageHandler::Open() {
  AdManager* ads = AdManager::instance;
  if (!ads) {
    Log::Warning("menu-ad page: no AdManager; not opened");
    return;
  }
  // Close advances AdManager's rotation, so the position is copied here and MenuAdClick finds its
  // link by this copy.
  OpenedMenuAdIndex = ads->CurrentMenuAdIndex;
  open_ = true;
  ads->IsMenuadloaded = true;
  // Opening again during the delay starts the delay afresh instead of adding a second pending
  // call.
  CancelCall("showMenuAd");
  CallLater("showMenuAd", ads->menuAdDelay);
}

void MenuAdPageHandler::showMenuAd() {
  if (!open_) return;  // closed before its delay ended
  sceneObject().SetActive(true);
  if (MenuAdImg) {
    eng::Tween::Stop(&MenuAdImg->sceneObject(), "fade");
    SetAlpha(MenuAdImg, 0.f);
    eng::Tween::ValueTo(&MenuAdImg->sceneObject(), 0.f, 1.f,
                        eng::TweenArgs().Time(kFadeSeconds).Ease(eng::EaseType::Linear).RealClock().Name("fade"),
                        [this](float a) { SetAlpha(MenuAdImg, a); });
  }
  if (CloseBtn) {
    eng::Tween::Stop(CloseBtn);
    // A stopped tween may leave the button part-grown, so full size is restored before ScaleFrom
    // runs towards it. The growth begins 2.5 s after the page shows and ends at 2.9 s.
    CloseBtn->transform().SetLocalScale({1.f, 1.f, 1.f});
    eng::Tween::ScaleFrom(CloseBtn, {0.f, 0.f, 1.f},
                          eng::TweenArgs().Time(kCloseGrowSeconds).Delay(kCloseDelaySeconds).Ease(eng::EaseType::Spring));
  }
}

void MenuAdPageHandler::Close() {
  AdManager* ads = AdManager::instance;
  // Without this, a page closed during its delay would still have its call pending.
  CancelCall("showMenuAd");
  if (ads) ads->SetCurrentMenuAdIndex();
  if (CloseBtn) eng::Tween::Stop(CloseBtn);
  sceneObject().SetActive(false);
  open_ = false;
  if (ads) ads->IsMenuadloaded = false;
}

void MenuAdPageHandler::MenuAdClick() {
  const AdManager* ads = AdManager::instance;
  std::string link;
  if (ads && OpenedMenuAdIndex >= 0 && static_cast<size_t>(OpenedMenuAdIndex) < ads->MenuAdLinkTo.size())
    link = ads->MenuAdLinkTo[OpenedMenuAdIndex];
  Log::Info("MenuAdLink=" + link);
  if (link.empty())
    Log::Error("menu-ad page: no link at feed position " + std::to_string(OpenedMenuAdIndex) + "; nothing opened");
  else if (OpenPromoLink(link, "MenuAdPageHandler"))
    lastOpenedURL = link;
  Close();
}

bool MenuAdPageHandler::shown() const { return sceneObject().selfActive(); }

bool MenuAdPageHandler::hasPicture() const { return MenuAdImgNew && MenuAdImgNew->sprite; }

void RegisterMenuAdPageDump() {
  eng::StateDump::Register("MenuAdPageHandler", [] {
    nlohmann::json j;
    const MenuAdPageHandler* m = MenuAdPageHandler::instance;
    j["instance"] = m != nullptr;
    if (!m) return j;
    j["open"] = m->isOpen();
    j["shown"] = m->shown();
    j["OpenedMenuAdIndex"] = m->OpenedMenuAdIndex;
    j["picture"] = m->hasPicture();
    j["lastOpenedURL"] = m->lastOpenedURL;
    return j;
  });
}
