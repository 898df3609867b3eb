// ShowFrame: one frame of a show drawn at a show time, the same for the
// player, the off-screen commands, the benchmarks and the tools.
#pragma once

namespace tarnwick {

class Project;

// The GL state every frame starts from; set once before the first frame.
void prepareFrameState();

// Clears the screen to black, hands t to the project, then lets each active
// clip draw in track order, under its own local time, and binds the screen's
// frame buffer again (RenderContext::screenFramebuffer, 0 unless the
// post-process anti-aliasing takes the frame): what shows is exactly what
// the clips draw at t.
void drawShowFrame(Project& project, float t);

}  // namespace tarnwick
