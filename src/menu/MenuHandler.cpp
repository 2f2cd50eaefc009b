/*
 * Drives the menu scene as a small state machine. A button press is matched against the current
 * state, which is dropped to None while one routine closes the old page and another opens the next
 * after a fixed delay. The opening routine sets backgrounds and auxiliary buttons, then restores a
 * state itself or leaves that to the page's entry animation. The delays of a closing and an
 * opening routine are chosen as a pair, so changing one shifts how the two pages overlap. Small
 * helpers at the top skip null scene fields and absent services.
 */
#include "menu/MenuHandler.h"

#include <nlohmann/json.hpp>

#include "ads/AdManager.h"
#include "audio/AudioListener.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "gameplay/CameraAspectRatioModifier.h"
#include "menu/ButtonClickAnimation.h"
#include "menu/CommonUIHandler.h"
#include "menu/DailyBonusScript.h"
#include "menu/MenuAnimationHandler.h"
#include "menu/PopUpAnimationHandler.h"
#include "prefs/Preferences.h"
#include "services/ExternalInterfaceHandler.h"
#include "state/GameStatics.h"
#include "state/SoundsHandler.h"
#include "state/StaticVariables.h"
#include "ui/Image.h"
#include "ui/Text.h"

MenuHandler* MenuHandler::Instance = GameStatic(&Instance, "MenuHandler::Instance", nullptr);
std::string MenuHandler::status = GameStatic(&status, "MenuHandler::status", "Easy");

using SV = StaticVariables;

namespace {

void SetState(eGameState s) { SV::mGameState = s; }

void Show(eng::SceneObject* go, bool on) {
  if (go) go->SetActive(on);
}

void Enable(eng::ui::Image* img, bool on) {
  if (img) img->SetEnabled(on);
}

void FadeIn() {
  if (CommonUIHandler::Instance) CommonUIHandler::Instance->FadeIn();
}

void FadeOut() {
  if (CommonUIHandler::Instance) CommonUIHandler::Instance->FadeOut();
}

void Report(PageType page) {
  if (AdManager::instance) AdManager::instance->RunActions(page, 1, 0);
}

ExternalInterfaceHandler* Bridge() { return ExternalInterfaceHandler::Instance(); }

void CallBridge(eBUTTON_CALL_STATE call) {
  if (ExternalInterfaceHandler* b = Bridge()) b->OnExternalCallFromGame(call, nullptr);
}

template <class T>
T* On(eng::SceneObject* go) {
  return go ? go->GetComponent<T>() : nullptr;
}

// A page animation starts as a routine of the page's own component: the page is active by then.
void Exit(eng::SceneObject* page) {
  if (!page) return;
  if (!page->activeInTree()) return;  // already hidden: nothing to animate
  // A page's own animation hides it later: the menu's waits 0.5 s first. A page with neither
  // animation is hidden at once.
  if (auto* m = page->GetComponent<MenuAnimationHandler>()) {
    m->StartRoutine(m->ExitAnimation());
  } else if (auto* p = page->GetComponent<PopUpAnimationHandler>()) {
    p->StartRoutine(p->ExitAnimation());
  } else {
    page->SetActive(false);
  }
}

// Call this after the page is shown, since the animation starts only on an active page. Without an
// animation the state is set here; otherwise it would stay None and the page's buttons would do
// nothing.
void PopUpEntry(eng::SceneObject* page, eGameState state) {
  if (auto* p = On<PopUpAnimationHandler>(page); p && page->activeInTree())
    p->StartRoutine(p->EntryAnimation(state, 0.f));
  else if (state != eGameState::None)
    SetState(state);
}

}  // namespace

// --- Lifecycle

void MenuHandler::OnCreated() {
  // Taken without a check, unlike in OnEnabled, so the newest handler replaces an earlier one.
  Instance = this;
  SetState(eGameState::None);
  // Every visit to the menu starts with sound on, whatever the player chose before.
  SV::iSoundStatus(1);
  eng::AudioListener::SetVolume(static_cast<float>(SV::iSoundStatus()));
  if (CommonUIHandler::Instance) CommonUIHandler::Instance->OnValueChange(1.f);
  // CallLater finds these operations by name, so each string must match the one passed there, such
  // as "OnPlayClick" in OnButtonClick.
  DefineOperation("SetSocialButtonVisibility", [this] { SetSocialButtonVisibility(); });
  DefineOperation("checkForSoundButtons", [this] { checkForSoundButtons(); });
  DefineOperation("OnPlayClick", [this] { OnPlayClick(); });
  DefineOperation("OnLevelClick", [this] { OnLevelClick(); });
}

void MenuHandler::OnEnabled() {
  // OnDisabled gives Instance up, so a handler that is enabled again must take it back, but not
  // from another one that holds it.
  if (!Instance) Instance = this;
}

void MenuHandler::OnFirstFrame() {
  // Written only when the key is absent, so a gun already unlocked stays unlocked.
  if (!eng::Preferences::HasKey(SV::gun5unlocked)) eng::Preferences::SetString(SV::gun5unlocked, "false");
  // isShowGuns is a one-time request to open the menu scene on the upgrade page. It is cleared
  // below, so the next visit starts on the main menu unless it is set again.
  if (SV::isShowGuns)
    StartRoutine(ShowUpgradePage(0.f));
  else
    StartRoutine(ShowMenuPage(0.f));
  if (SoundsHandler::Instance) SoundsHandler::Instance->OnChangeBGSound(eBGSoundSource::Menu);
  SV::isShowGuns = false;
  if (AdManager::instance) AdManager::instance->HideLCMoreGames();
}

void MenuHandler::OnDisabled() {
  // The comparison keeps an old handler from clearing an Instance that a newer one has taken.
  if (Instance == this) Instance = nullptr;
}

void MenuHandler::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

void MenuHandler::ChangeFieldOfView(bool isMenu) {
  if (auto* m = eng::FindFirst<CameraAspectRatioModifier>()) m->ChangeFieldOfView(isMenu);
}

// --- Pages

eng::Routine MenuHandler::ShowMenuPage(float delay) {
  co_await eng::WaitSeconds(delay);
  Report(PageType::Menu);
  Enable(pagesbg, false);
  Enable(upgradebg, false);
  Enable(gunbg, false);
  FadeOut();
  SetState(eGameState::None);
  SetPlusButtonState(true);
  SetFree500ButtonState(true);
  Show(obj_Menu, true);
  ChangeFieldOfView(true);
  // StartEntry waits 0.3 s and sets Menu only after its objects have popped in, so the buttons
  // stay idle until then. With no animation to do it, the state is set here.
  if (auto* anim = On<MenuAnimationHandler>(obj_Menu); anim && obj_Menu->activeInTree())
    anim->StartRoutine(anim->StartEntry(eGameState::Menu, 0.3f));
  else
    SetState(eGameState::Menu);
  SetSocialButtonVisibility();
  co_await eng::WaitSeconds(1.f);
  // Tested a second after the menu opens; the bonus page appears only if a bonus is available and
  // its claimed state is still 0.
  if (DailyBonusScript::isDailyBonusAvaliable && DailyBonusScript::i_DailyBonusClaimedState() == 0)
    StartRoutine(ShowDailyBonusPage(0.f));
}

eng::Routine MenuHandler::CloseMenuPage(float delay) {
  co_await eng::WaitSeconds(delay);
  // Switched on before the menu leaves, so the backdrop is already there when the page disappears.
  Enable(pagesbg, true);
  Exit(obj_Menu);
}

eng::Routine MenuHandler::ShowUpgradePage(float delay) {
  Report(PageType::Upgrade);
  co_await eng::WaitSeconds(delay);
  Enable(pagesbg, true);
  Enable(upgradebg, true);
  Enable(gunbg, true);
  SetState(eGameState::None);
  // This page has no entry animation to wait for, so its buttons act from here on.
  SetState(eGameState::Upgrades);
  FadeOut();
  ChangeFieldOfView(false);
  Show(obj_Upgrades, true);
  SetPlusButtonState(true);
  SetFree500ButtonState(false);
}

eng::Routine MenuHandler::CloseUpgradePage(float delay) {
  co_await eng::WaitSeconds(delay);
  Show(obj_Upgrades, false);
  // pagesbg is left on because the level page, which may follow, does not enable it itself;
  // ShowMenuPage switches it off.
  Enable(upgradebg, false);
  Enable(gunbg, false);
}

eng::Routine MenuHandler::ShowLevelSelectionPage(float delay) {
  co_await eng::WaitSeconds(delay);
  FadeOut();
  SetState(eGameState::None);
  // Prepares the row and selects the highest unlocked level before the page is shown. It also
  // schedules OnLevelClick 0.07 s later, which needs the operation defined in OnCreated.
  SetCanvasPosition();
  SetPlusButtonState(false);
  SetFree500ButtonState(false);
  Show(obj_LevelSelection, true);
  SetState(eGameState::LevelSelection);
  Report(PageType::LvlSelection);
}

eng::Routine MenuHandler::CloseLevelSelectionPage(float delay) {
  co_await eng::WaitSeconds(delay);
  Show(obj_LevelSelection, false);
}

eng::Routine MenuHandler::ShowSettingsPage(float delay) {
  co_await eng::WaitSeconds(delay);
  SetState(eGameState::None);
  SetPlusButtonState(false);
  SetFree500ButtonState(true);
  // Must come before PopUpEntry, which skips the animation on an inactive page.
  Show(obj_Settings, true);
  CheckSignInState();
  checkForSoundButtons();
  PopUpEntry(obj_Settings, eGameState::Settings);
}

eng::Routine MenuHandler::CloseSettingsPage(float delay) {
  co_await eng::WaitSeconds(delay);
  Exit(obj_Settings);
}

eng::Routine MenuHandler::ShowDailyBonusPage(float delay) {
  co_await eng::WaitSeconds(delay);
  SetState(eGameState::None);
  Show(obj_DailyBonus, true);
  // The state passed is Menu, not one of the bonus page's own, because OnButtonClick handles
  // "DailyBonusClose" under Menu.
  PopUpEntry(obj_DailyBonus, eGameState::Menu);
}

eng::Routine MenuHandler::CloseDailyBonusPage(float delay) {
  co_await eng::WaitSeconds(delay);
  Exit(obj_DailyBonus);
}

// --- Buttons

void MenuHandler::OnButtonClick(const std::string& _btnName) {
  // Read once, so the switch keeps to the state the press arrived in even though the branches set
  // it to None.
  const eGameState state = SV::mGameState;
  eng::Log::Info("MenuHandler::OnButtonClick state=" + std::string(eGameStateName(state)) + " button=" + _btnName);
  if (SoundsHandler::Instance) SoundsHandler::Instance->PlayButtonSound();
  const std::string& n = _btnName;
  switch (state) {
    case eGameState::Menu:
      if (n == "Play" || n == "upgrade") {
        SetState(eGameState::None);
        FadeIn();
        StartRoutine(CloseMenuPage(0.f));
        // The menu's exit hides it at 0.5 s, so this page opens about 0.05 s after it has gone.
        StartRoutine(ShowUpgradePage(0.55f));
      } else if (n == "LB") {
        if (AdManager::instance) AdManager::instance->ShowLeaderBoards();
      } else if (n == "Ach") {
        if (AdManager::instance) AdManager::instance->ShowAchievements();
      } else if (n == "Settings") {
        SetState(eGameState::None);
        StartRoutine(CloseMenuPage(0.15f));
        // The menu starts its exit at 0.15 s and is hidden at 0.65 s, so the settings pop-up opens
        // over it for the last 0.14 s.
        StartRoutine(ShowSettingsPage(0.51f));
      } else if (n == "Free500" || n == "FreeCoins") {
        CallBridge(eBUTTON_CALL_STATE::CoinVideoAds);
      } else if (n == "MoreGames") {
        if (AdManager::instance) AdManager::instance->ShowMoreGames();
      } else if (n == "Rate") {
        CallBridge(eBUTTON_CALL_STATE::Rate);
        // The rating status is asked for again half a second after the call, and the button goes
        // if it has changed by then.
        CallLater("SetSocialButtonVisibility", 0.5f);
      } else if (n == "FreeGift") {
        CallBridge(eBUTTON_CALL_STATE::GiftBox);
      } else if (n == "DailyBonusClose") {
        // The state stays Menu, since the menu page is still open beneath the pop-up.
        StartRoutine(CloseDailyBonusPage(0.25f));
      }
      break;
    case eGameState::LevelSelection:
      if (n == "Back") {
        SetState(eGameState::None);
        FadeIn();
        StartRoutine(CloseLevelSelectionPage(0.5f));
        // The level page is hidden at 0.5 s, a tenth of a second before this one opens.
        StartRoutine(ShowUpgradePage(0.6f));
      } else if (n == "Play") {
        SetState(eGameState::None);
        FadeIn();
        // The scene load waits 0.25 s behind the fade; with the state already None, a second press
        // cannot queue another load.
        CallLater("OnPlayClick", 0.25f);
      } else if (n == "Levels") {
        // No transition here: the details are refreshed for the stored current level and the state
        // is kept.
        OnLevelClick();
      }
      break;
    case eGameState::Settings:
      if (n == "Free500" || n == "FreeCoins") {
        CallBridge(eBUTTON_CALL_STATE::CoinVideoAds);
      } else if (n == "SignIn") {
        if (ExternalInterfaceHandler* b = Bridge()) b->OnPGSRelatedCalls(eBUTTON_CALL_STATE::SignIn, 0);
      } else if (n == "MoreGames") {
        if (AdManager::instance) AdManager::instance->ShowMoreGames();
        CallBridge(eBUTTON_CALL_STATE::MoreGames);
      } else if (n == "Back") {
        SetState(eGameState::None);
        StartRoutine(CloseSettingsPage(0.15f));
        StartRoutine(ShowMenuPage(0.51f));
      } else if (n == "FreeGift") {
        CallBridge(eBUTTON_CALL_STATE::GiftBox);
      } else if (n == "Sounds") {
        if (SoundsHandler::Instance) SoundsHandler::Instance->ChangeSoundState();
        // The label is read again from the stored status after 0.1 s rather than flipped here, so
        // it follows what ChangeSoundState left.
        CallLater("checkForSoundButtons", 0.1f);
      }
      break;
    case eGameState::Upgrades:
      if (n == "Back") {
        backfromupgrade();
      } else if (n == "Play") {
        SetState(eGameState::None);
        FadeIn();
        // Both routines wait 0.55 s, so the two pages change places at about the same moment
        // behind the fade.
        StartRoutine(CloseUpgradePage(0.55f));
        StartRoutine(ShowLevelSelectionPage(0.55f));
      }
      break;
    default:
      break;
  }
}

void MenuHandler::backfromupgrade() {
  // The state is not checked first, so a direct caller starts this transition from whatever page
  // is open.
  SetState(eGameState::None);
  FadeIn();
  StartRoutine(CloseUpgradePage(0.5f));
  StartRoutine(ShowMenuPage(0.6f));
}

void MenuHandler::watchandearn() {
  if (AdManager::instance)
    AdManager::instance->ShowRewardVideo(1000, RewardType::Coins);
  else
    eng::Log::Warning("watchandearn: no AdManager; no video to watch");
}

void MenuHandler::Termsbuttonclicked() {
  if (AdManager::instance) AdManager::instance->Termsofserviceuttonfunction();
}

void MenuHandler::Privacypolicyclicked() {
  if (AdManager::instance) AdManager::instance->Privacypolicybuttonfunction();
}

void MenuHandler::checkForSoundButtons() {
  // The label names what a press will do, not the current status: a status of 1 shows "Sound Off".
  if (Sound_text) Sound_text->text = SV::iSoundStatus() != 0 ? "Sound Off" : "Sound On";
}

void MenuHandler::CheckSignInState() {
  ExternalInterfaceHandler* b = Bridge();
  if (b && !b->getSocialButtonStatus(eBUTTON_CALL_STATE::SignIn)) OnSignedOutResponse();
}

void MenuHandler::OnSignedInResponse() {}

void MenuHandler::OnSignedOutResponse() {
  Show(spr_SignIn, true);
  Show(spr_SignOut, false);
}

void MenuHandler::SetSocialButtonVisibility() {
  ExternalInterfaceHandler* b = Bridge();
  // This only hides the button; nothing in this class shows it again.
  if (b && b->getSocialButtonStatus(eBUTTON_CALL_STATE::Rate)) Show(btn_Rate, false);
}

void MenuHandler::SetPlusButtonState(bool Visibility) {
  for (eng::SceneObject* plus : {obj_PlusButton, obj_PlusGemButton}) {
    if (!plus) continue;
    plus->SetActive(Visibility);
    // The click animation sits on the parent, which stays active when the plus button is hidden,
    // so it has to be switched separately.
    if (eng::Transform* parent = plus->transform().parent())
      if (auto* punch = parent->sceneObject().GetComponent<ButtonClickAnimation>()) punch->SetEnabled(Visibility);
  }
}

void MenuHandler::SetFree500ButtonState(bool Visibility) { Show(obj_WatchEarn, Visibility); }

// --- Dump

void RegisterMenuHandlerDump() {
  eng::StateDump::Register("MenuHandler", [] {
    nlohmann::json j;
    // Looked up each time the section is built, so registering needs no menu and a handler that
    // has gone is not kept.
    MenuHandler* m = MenuHandler::Instance;
    j["Instance"] = m != nullptr;
    j["mGameState"] = std::string(eGameStateName(SV::mGameState));
    j["status"] = MenuHandler::status;
    // Without a handler the section ends here, with only Instance, mGameState and status.
    if (!m) return j;
    // Tests the whole parent chain, so a page under a hidden parent counts as closed, as does a
    // missing field.
    auto open = [](const eng::SceneObject* go) { return go != nullptr && go->activeInTree(); };
    auto on = [](const eng::ui::Image* img) { return img != nullptr && img->enabledAndActive(); };
    j["pages"] = {{"menu", open(m->obj_Menu)},
                  {"upgrades", open(m->obj_Upgrades)},
                  {"levelSelection", open(m->obj_LevelSelection)},
                  {"settings", open(m->obj_Settings)},
                  {"dailyBonus", open(m->obj_DailyBonus)}};
    j["backgrounds"] = {{"pagesbg", on(m->pagesbg)}, {"upgradebg", on(m->upgradebg)}, {"gunbg", on(m->gunbg)}};
    j["rateButton"] = open(m->btn_Rate);
    // True only when both buttons show; one hidden or missing makes it false.
    j["plusButtons"] = open(m->obj_PlusButton) && open(m->obj_PlusGemButton);
    j["watchEarn"] = open(m->obj_WatchEarn);
    j["signIn"] = open(m->spr_SignIn);
    j["signOut"] = open(m->spr_SignOut);
    // Null means there is no text field, which keeps it apart from an empty label.
    j["soundText"] = m->Sound_text ? nlohmann::json(m->Sound_text->text) : nlohmann::json(nullptr);
    return j;
  });
}
