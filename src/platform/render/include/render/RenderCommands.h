#pragma once
// The renderer's automation-driver vocabulary: `screenshot FILE` and the "render" dump section
// (the cameras drawn last frame).
namespace eng {
void RegisterRenderCommands();
}  // namespace eng
