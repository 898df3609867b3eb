// Playback: drawing the show frame by frame at the times the music clock
// gives, and the same frames drawn at chosen times for rendering to files.
#pragma once

namespace tarnwick {

class AppWindow;
class MusicClock;
class Project;

// The GL state every frame starts from; set once before the first frame.
void prepareFrameState();

// Clears the screen to black, hands t to the project, then lets each active
// clip draw in track order, under its own local time, and binds frame buffer
// 0 again: what shows is exactly what the clips draw at t.
void drawShowFrame(Project& project, float t);

// Starts the music and draws and presents frames of project until it ends or
// the user asks to quit; the caller stops the music.
void runPlaybackLoop(AppWindow& window, MusicClock& music, Project& project);

}  // namespace tarnwick
