/*
 * Runs a Player on the caller's project, frame after frame, until frame() returns false.
 */
#include "app/player/Playback.h"

#include "app/player/Player.h"

namespace tarnwick {

void runPlaybackLoop(AppWindow& window, MusicClock& music, Project& project) {
    Player player(window, music, project);
    player.start();
    while (player.frame()) {
    }
}

}  // namespace tarnwick
