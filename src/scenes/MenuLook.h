#pragma once
// The menu scene's building blocks, so every page shares one look: pages, placed rectangles,
// panels, labels and buttons laid out on the 1280 x 720 reference canvas. A button sends its
// name to a handler (MenuHandler::OnButtonClick, or another page's), so automation paths are
// "MenuCanvas/<page>/<control>".
#include <functional>
#include <string>

#include "core/Math.h"
#include "core/SceneObject.h"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

namespace scenes::menu {

// Colours of the menu.
inline const eng::Vec4 kPanel{0.07f, 0.09f, 0.13f, 0.92f};
inline const eng::Vec4 kPanelEdge{0.95f, 0.7f, 0.2f, 1.f};
inline const eng::Vec4 kButton{0.9f, 0.56f, 0.1f, 1.f};
inline const eng::Vec4 kButtonDark{0.2f, 0.25f, 0.32f, 1.f};
inline const eng::Vec4 kGreen{0.2f, 0.68f, 0.3f, 1.f};
inline const eng::Vec4 kWhite{1.f, 1.f, 1.f, 1.f};
inline const eng::Vec4 kGold{1.f, 0.84f, 0.2f, 1.f};
inline const eng::Vec4 kGrey{0.6f, 0.63f, 0.68f, 1.f};
inline const eng::Vec4 kDim{0.f, 0.f, 0.f, 0.65f};

inline const eng::Vec2 kCenter{0.5f, 0.5f};
inline const eng::Vec2 kTop{0.5f, 1.f};
inline const eng::Vec2 kBottom{0.5f, 0.f};
inline const eng::Vec2 kLeft{0.f, 0.5f};
inline const eng::Vec2 kRight{1.f, 0.5f};
inline const eng::Vec2 kTopLeft{0.f, 1.f};
inline const eng::Vec2 kTopRight{1.f, 1.f};
inline const eng::Vec2 kBottomLeft{0.f, 0.f};
inline const eng::Vec2 kBottomRight{1.f, 0.f};

// The smallest button edge, in reference pixels: a thumb's width on a phone held in landscape.
inline constexpr float kMinTouch = 72.f;

eng::SceneObject* Child(const std::string& name, eng::SceneObject& parent);
// A rectangle that fills its parent.
eng::SceneObject* Page(const std::string& name, eng::SceneObject& parent);
// A rectangle of `size` whose pivot sits at `pos` from the anchor point `anchor` of its parent.
eng::SceneObject* Place(eng::SceneObject* go, eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 pos);
eng::ui::Image* AddImage(eng::SceneObject* go, const eng::Vec4& color, bool takesPresses);
// A rounded panel (with a thin gold edge) of `size` at `pos` from the centre; presses stop on it.
eng::SceneObject* Panel(eng::SceneObject& parent, const std::string& name, eng::Vec2 size, eng::Vec2 pos = {0, 0});
// A full-screen dimmer that keeps presses from reaching what lies under a pop-up.
eng::SceneObject* Dim(eng::SceneObject& page);
eng::ui::Text* Label(eng::SceneObject& parent, const std::string& name, const std::string& text, eng::Vec2 anchor,
                     eng::Vec2 size, eng::Vec2 pos, int fontSize, const eng::Vec4& color = kWhite);
// A rounded button named `name` with a "Label" child showing `caption`; `onClick` runs on a click.
// Returns the button's object.
eng::SceneObject* Button(eng::SceneObject& parent, const std::string& name, const std::string& caption,
                         eng::Vec2 anchor, eng::Vec2 size, eng::Vec2 pos, std::function<void()> onClick,
                         const eng::Vec4& color = kButton, int fontSize = 30);
// The "Label" text of a button made by Button().
eng::ui::Text* CaptionOf(eng::SceneObject& button);

}  // namespace scenes::menu
