#pragma once
// The renderer's automation-driver vocabulary: `screenshot FILE` and the "render" dump section
// (cameras drawn last frame, scope and blood overlay state).
namespace eng {
void RegisterRenderCommands();
}  // namespace eng
