// Playback: the show drawn and presented frame by frame at the times the
// music clock gives, until it ends or the user asks to quit.
#pragma once

namespace tarnwick {

class AppWindow;
class MusicClock;
class Project;

// Starts the music and draws and presents frames of project until it ends or
// the user asks to quit; the caller stops the music.
void runPlaybackLoop(AppWindow& window, MusicClock& music, Project& project);

}  // namespace tarnwick
