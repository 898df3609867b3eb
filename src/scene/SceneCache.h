// SceneCache: records its subtree into one display list per pass and replays
// them, so a static subtree costs one call to draw.
#pragma once

#include "core/FloatOperator.h"
#include "platform/gl/GlObject.h"
#include "scene/SceneOperator.h"

#include <cstdint>

namespace tarnwick {

// Records when it is executed (its mask or, through its input, the subtree
// changed) and only then; draw replays. A pass whose bit is clear draws
// nothing at all, so lights inside a subtree cached without the lighting
// pass are never placed.
class SceneCache final : public SceneOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    PARAM(passMask, Int, "Passes recorded and replayed: bit 0 the lighting pass, bit 1 the drawing pass.||0 to 3")
    TARNWICK_OPERATOR(122, SceneCache, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS
    TARNWICK_INPUTS({OperatorFamily::Scene, 1, "Scene recorded once and replayed."})

    SceneCache() = default;

    void draw(ScenePass& pass) override;

    // Display-list names, 0 before the first recording of that pass.
    uint32_t lightingList() const { return lists_[0].name(); }
    uint32_t drawingList() const { return lists_[1].name(); }

private:
    void compute() override;
    void record(ScenePass& pass, int32_t passIndex);

    int32_t mask_ = 0;
    GlDisplayList lists_[2];
};

}  // namespace tarnwick
