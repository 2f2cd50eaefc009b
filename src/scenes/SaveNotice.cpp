/*
 * Shows a banner along the top of the screen when the preferences store reports that it cannot
 * save. A report crosses from the reporting thread to the frame loop through one mutex-guarded
 * slot: the handler set in OnCreated fills it, and OnFrame empties it and calls Show. Create
 * builds the canvas, hides the panel and then shows a problem that already exists. The component
 * sits on the canvas and switches only the panel on and off.
 */
#include "scenes/SaveNotice.h"

#include <mutex>
#include <optional>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "prefs/Preferences.h"
#include "state/PersistAcrossScenes.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/Text.h"

namespace scenes {

namespace ui = eng::ui;

SaveNotice* SaveNotice::current_ = nullptr;

namespace {

// The store may report from any thread; the notice picks the report up on its next frame.
std::mutex g_mutex;
// One slot, not a queue: a second report before the next frame replaces the first. No value means
// nothing new, while an empty string is itself a report.
std::optional<std::string> g_reported;

}  // namespace

std::string SaveNotice::TextFor(const std::string& problem) {
  return "Progress cannot be saved (" + problem + "). It is kept while you play and saved as soon as possible.";
}

// Returns the existing notice while there is one. label_ and panel_ are filled in only after
// AddComponent, so Show, which uses both unchecked, must not run before that.
SaveNotice* SaveNotice::Create() {
  if (current_) return current_;
  eng::SceneObject* canvas = ui::CreateUIObject("SaveNoticeCanvas");
  // Above every page of the game.
  canvas->AddComponent<ui::Canvas>()->sortOrder = 1000;
  canvas->AddComponent<PersistAcrossScenes>();
  eng::SceneObject* panel = ui::CreateUIObject("SaveNotice", &canvas->transform());
  auto& rt = ui::RectOf(*panel);
  rt.SetAnchors({0.f, 1.f}, {1.f, 1.f});
  rt.pivot = {0.5f, 1.f};
  rt.sizeDelta = {0.f, 64.f};
  rt.SetAnchoredPosition({0.f, 0.f});
  auto* bg = panel->AddComponent<ui::Image>();
  bg->color = eng::Vec4(0.45f, 0.05f, 0.04f, 0.85f);
  // The canvas sorts above the game's pages, so the banner must not take clicks meant for what
  // lies under it.
  bg->raycastTarget = false;
  eng::SceneObject* line = ui::CreateUIObject("Text", &panel->transform());
  auto& lr = ui::RectOf(*line);
  lr.SetAnchors({0.f, 0.f}, {1.f, 1.f});
  lr.sizeDelta = {-40.f, -8.f};
  auto* label = line->AddComponent<ui::Text>();
  label->fontSize = 22;
  label->alignment = ui::TextAnchor::MiddleCenter;
  label->color = eng::Vec4(1.f, 1.f, 1.f, 1.f);
  auto* notice = canvas->AddComponent<SaveNotice>();
  notice->label_ = label;
  notice->panel_ = panel;
  panel->SetActive(false);
  // A problem from before the notice existed is shown now.
  std::string problem = eng::Preferences::saveProblem();
  if (!problem.empty()) notice->Show(problem);
  return notice;
}

void SaveNotice::OnCreated() {
  current_ = this;
  eng::Preferences::SetSaveProblemHandler([](const std::string& problem) {
    std::lock_guard lock(g_mutex);
    g_reported = problem;
  });
  eng::StateDump::Register("saveNotice", [] {
    SaveNotice* n = SaveNotice::Current();
    return nlohmann::json{{"visible", n && n->visible()}, {"text", n ? n->text() : std::string()}};
  });
}

void SaveNotice::OnDestroyed() {
  // When another notice has become current_, the handler and the dump section belong to it and
  // must stay.
  if (current_ != this) return;
  current_ = nullptr;
  eng::Preferences::SetSaveProblemHandler(nullptr);
  eng::StateDump::Unregister("saveNotice");
}

bool SaveNotice::visible() const { return panel_ && panel_->selfActive(); }

const std::string& SaveNotice::text() const {
  static const std::string kNone;
  return label_ ? label_->text : kNone;
}

void SaveNotice::Show(const std::string& problem) {
  label_->text = TextFor(problem);
  panel_->SetActive(true);
  left_ = kShowSeconds;
  eng::Log::Warning("told the player: " + label_->text);
}

void SaveNotice::OnFrame() {
  std::optional<std::string> reported;
  {
    std::lock_guard lock(g_mutex);
    // The swap empties the slot, so a report is shown once, and Show does its work after the lock
    // is released.
    reported.swap(g_reported);
  }
  // An empty report is the end of a stretch: the next failure is news again.
  if (reported && !reported->empty()) Show(*reported);
  if (!visible()) return;
  // The frame that shows a report already counts: with a frame time of 0.5 s, 7.5 of the 8 seconds
  // are left after it. A further problem restarts the full time.
  left_ -= eng::Engine::Get().realFrameTime();
  if (left_ <= 0.f) panel_->SetActive(false);
}

}  // namespace scenes
