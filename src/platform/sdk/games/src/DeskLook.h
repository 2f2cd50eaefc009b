#pragma once
// The stand-ins' own look for their dialog and screens: a dimmed page with a panel, labels and
// buttons on the 1280 x 720 reference canvas (expanding), large enough to read and press on a
// phone held in landscape.
#include <functional>
#include <string>

#include "core/Math.h"
#include "core/SceneObject.h"

namespace eng::sdk::look {

inline const Vec4 kPanel{0.96f, 0.97f, 0.98f, 1.f};
inline const Vec4 kInk{0.12f, 0.14f, 0.18f, 1.f};
inline const Vec4 kFaint{0.42f, 0.45f, 0.5f, 1.f};
inline const Vec4 kAccent{0.1f, 0.46f, 0.82f, 1.f};
inline const Vec4 kQuiet{0.78f, 0.8f, 0.84f, 1.f};
inline const Vec4 kDone{0.16f, 0.6f, 0.3f, 1.f};
inline constexpr float kMinTouch = 72.f;

// A canvas object named `name` under `host`, sorted at `order`, with a dimmer that takes presses.
SceneObject* Screen(SceneObject& host, const std::string& name, int order);
SceneObject* Panel(SceneObject& parent, Vec2 size);
SceneObject* Label(SceneObject& parent, const std::string& name, const std::string& text, Vec2 anchor, Vec2 size,
                   Vec2 pos, int fontSize, const Vec4& color = kInk, bool alignLeft = false);
SceneObject* Button(SceneObject& parent, const std::string& name, const std::string& caption, Vec2 anchor, Vec2 size,
                    Vec2 pos, std::function<void()> onClick, const Vec4& color = kAccent);
// Rectangles are placed as ui::PlaceAtAnchor places them: the pivot sits on the anchor, so a
// left-anchored one's `pos` is its left edge.
// A plain coloured box.
SceneObject* Box(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos, const Vec4& color);

}  // namespace eng::sdk::look
