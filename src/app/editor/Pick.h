// Pick: the clip and the operator that drew a pixel of the preview. The
// frame is drawn again with parts of the show hidden (whole clips, then the
// geometry inside the clips that touched the pixel) and the pixel read back;
// the part whose hiding changes the pixel most drew it. This reuses the
// frame code as it is: no second, id-writing way of drawing every operator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace tarnwick {

class Operator;
class Project;

// How much a part's hiding changes the pixel: the sum of its colour
// channels' differences (alpha is not shown).
struct Contribution {
    size_t part = 0;
    int32_t change = 0;
};

// The parts, of count, whose hiding changes the pixel. changeWithout(parts)
// draws with those parts hidden together and says how much the pixel
// changed. Parts are hidden in groups, halved where a group changes the
// pixel, so the many parts that do not touch it cost few redraws.
std::vector<Contribution> contributions(size_t count,
                                        const std::function<int32_t(std::span<const size_t>)>& changeWithout);

// What drew a pixel: the clip by track and place in the track, and the
// operator an author would edit for it: the geometry leaf of a scene
// (MeshToScene, an instancer, a particle system, an external scene) whose
// drawing covers the pixel, or else the clip's own operator (a 2D layer, or
// a scene at a pixel only its background fills). Clips that only show what
// other clips drew (a render target switch, a layer of another clip's
// target) are picked only when nothing else changed the pixel. All -1 and
// null when no clip drew it.
struct PickedOperator {
    int32_t track = -1;
    int32_t clip = -1;
    Operator* op = nullptr;
};

// The pixel at x, y (from the top left) of frames drawn at show time t into
// frame buffer 0 at its current viewport, height pixels high. The project
// is back as it was afterwards.
PickedOperator pickOperator(Project& project, float t, int32_t x, int32_t y, int32_t height);

}  // namespace tarnwick
