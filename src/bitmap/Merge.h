// Merge: layers any number of input bitmaps onto the first with one of
// fifteen per-channel blend operations and one of seven alpha modes.
#pragma once

#include "bitmap/BitmapOperator.h"
#include "core/VectorParameters.h"

namespace tarnwick {

// Each upper layer is centred on the first input, moved by offset pixels,
// and combined into the overlapping rectangle only. blendOp and alphaMode
// values out of range keep the previous selection.
class Merge final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                \
    PARAM(blendOp, Int, "")                                                        \
    PARAM(alphaMode, Int, "")                                                      \
    /* Non-zero limits results to 0..255; zero keeps their low 8 bits. */          \
    PARAM(clamp, Int, "")                                                          \
    /* Operation 14 picks color1 where the lower value is greater, else color2. */ \
    PARAM(color1, Color, "")                                                       \
    PARAM(color2, Color, "")                                                       \
    PARAM(offset, Vector2Int, "")
    TARNWICK_OPERATOR(32, Merge, TARNWICK_FIELDS)
#undef TARNWICK_FIELDS

    static constexpr int32_t BLEND_OPERATION_COUNT = 15;
    static constexpr int32_t ALPHA_MODE_COUNT = 7;

    explicit Merge(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

    void execute() override;

private:
    int32_t selectedOperation_ = 0;
    int32_t selectedMode_ = 0;
};

}  // namespace tarnwick
