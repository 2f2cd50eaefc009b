#pragma once
// What the social network and game-services stand-ins share: one worker thread that answers
// their requests after a latency, and the in-game consent dialog a player accepts or declines.
//
// Threads. A request's job goes to the desk's worker thread at once (the worker owns the SDKs'
// local files); the job returns the answer, which the desk runs on the main thread once the
// request's latency has passed on the engine's real clock (headless: the frame steps). Only when
// the job has not finished by then does the main thread wait for it, so a slow disk costs a frame
// nothing unless it is slower than the latency, and headless runs repeat frame for frame. Answers
// run in the order they fall due, from the desk's component during the frame.
//
// The desk lives on the engine (one per engine) and keeps one object across scene loads,
// "ServiceDesk", whose component drives it and under which its dialog and screens are built.
#include <functional>
#include <memory>
#include <string>

#include "core/Engine.h"

namespace eng::sdk {

class DeskWorker;

// What the consent dialog does when asked: shows itself, or is answered at once as if pressed
// (for runs without a player: the program's --sign-in-dialog).
enum class DialogMode { Ask, Accept, Decline };
const char* DialogModeName(DialogMode m);  // "ask", "accept", "decline"
bool ParseDialogMode(const std::string& word, DialogMode* out);

class ServiceDesk {
 public:
  // Over the game's pages and shared pop-ups, under the save notice's line.
  static constexpr int kDialogSortOrder = 980;

  // The current engine's desk (made, with its object, on first use).
  static ServiceDesk& Get();
  static ServiceDesk* Find();  // null when none was made in this engine

  ServiceDesk();
  ~ServiceDesk();
  ServiceDesk(const ServiceDesk&) = delete;
  ServiceDesk& operator=(const ServiceDesk&) = delete;

  // --- Requests (main thread)
  // Runs `job` on the worker now; after `seconds` of real time runs the answer it returned (if
  // any) on the main thread.
  using Job = std::function<std::function<void()>()>;
  void Request(double seconds, Job job);
  // Runs `fn` on the main thread after `seconds` of real time (an answer that needs no worker).
  void Later(double seconds, std::function<void()> fn);
  size_t pending() const;
  // Waits for the worker to finish what it has been given.
  void Settle();

  // --- The consent dialog (main thread). One at a time: a second ask while one is open is
  // declined at once. `answer` runs on the main thread when the player presses a button (or
  // at once when the mode answers for them).
  void Ask(const std::string& title, const std::string& text, std::function<void(bool accepted)> answer);
  bool dialogOpen() const;
  std::string dialogTitle() const;
  // Presses a button of the open dialog; false when none is open.
  bool Answer(bool accept);
  DialogMode dialogMode() const { return mode_; }
  void SetDialogMode(DialogMode m) { mode_ = m; }

  // The object the desk keeps across scene loads; its screens are built under it.
  SceneObject* host();

  // For the desk's component: runs the answers that are due.
  void Pump();

 private:
  struct Slot;
  struct Timed {
    double due;
    std::function<void()> fn;    // a main-thread call (Later)
    std::shared_ptr<Slot> slot;  // or a worker job's answer (Request)
  };
  void CloseDialog();

  std::unique_ptr<DeskWorker> worker_;
  std::vector<Timed> timed_;
  Ref<SceneObject> host_;
  Ref<SceneObject> dialog_;
  std::string dialogTitle_;
  std::function<void(bool)> dialogAnswer_;
  DialogMode mode_ = DialogMode::Ask;
};

}  // namespace eng::sdk
