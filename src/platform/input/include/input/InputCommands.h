#pragma once
// Automation-driver commands that feed the input system, and the "input" section of `dump`.
// Coordinates are screen pixels with the origin at the bottom left, as Input reports them.
//   mouse down|move|up X Y [BUTTON]
//   touch down|move|up ID X Y
//   drag X1 Y1 X2 Y2 SECONDS      press at 1, move along the line each frame, release at 2
//   key NAME [down|up]            without down|up: a press (down this frame, up the next)
namespace eng {

// Registers the commands and the dump section; the program calls it once.
void RegisterInputCommands();

}  // namespace eng
