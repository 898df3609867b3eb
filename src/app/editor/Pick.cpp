#include "app/editor/Pick.h"

#include "core/Project.h"
#include "project/ShowFrame.h"
#include "render/RenderContext.h"

#include <vector>

namespace tarnwick {

int32_t drawingTrack(std::span<const Rgba> afterTrack) {
    Rgba before{0, 0, 0, 0};
    int32_t drawer = -1;
    for (size_t k = 0; k < afterTrack.size(); ++k) {
        const Rgba& now = afterTrack[k];
        // Alpha is not shown, only the colour counts.
        if (now[0] != before[0] || now[1] != before[1] || now[2] != before[2]) drawer = int32_t(k);
        before = now;
    }
    return drawer;
}

int32_t pickTrack(Project& project, float t, int32_t x, int32_t y, int32_t height) {
    const GlFunctions& gl = currentGl();
    std::vector<std::unique_ptr<Track>> all = std::move(project.tracks);
    project.tracks.clear();
    std::vector<Rgba> afterTrack;
    for (size_t k = 0; k < all.size(); ++k) {
        project.tracks.push_back(std::move(all[k]));
        drawShowFrame(project, t);
        Rgba pixel{};
        gl.ReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        afterTrack.push_back(pixel);
    }
    return drawingTrack(afterTrack);
}

}  // namespace tarnwick
