#pragma once
// The automation driver's UI commands and the "ui" section of its state dump.
//
//   click PATH           press and release at the control's centre through real hit testing; the
//                        release comes before the second frame, so the game sees one held frame
//   hold PATH SECONDS    press, keep it for SECONDS of unscaled time (at least one frame), release
//   slider PATH VALUE    press the slider's handle, drag to VALUE, set it exactly, release a frame
//                        later (onValueChanged fires as for a drag)
//
// PATH is the object path from the canvas root's name ("HUDCanvas/GamePlay/FireButton") or a bare
// name; a bare name must be unique among UI objects, or unique among the active ones. A command
// fails, naming the reason, when the control is missing, hidden (inactive, under an alpha-0 group),
// under a group that lets presses through, not interactable, off screen, or covered by something
// else at its centre.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/Math.h"

namespace eng {
class SceneObject;
}

namespace eng::ui {

void RegisterUiCommands();

// "Root/Child/Leaf".
std::string PathOf(const SceneObject& go);
// The UI object at a path or bare name, active or not; null with the reason.
SceneObject* FindControl(std::string_view path, std::string* error);
// Why a press at the control's centre would not reach it; empty when it would. `at` receives the
// centre (screen pixels).
std::string WhyNotPressable(SceneObject& control, Vec2* at);
// The "ui" dump: screen size, active canvases, pages (active children of active canvases) and the
// visible controls by path with their type and state.
nlohmann::json DumpUi();

}  // namespace eng::ui
