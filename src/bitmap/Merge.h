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
#define TARNWICK_FIELDS(PARAM, RAW)                                                                               \
    PARAM(blendOp, Int,                                                                                           \
        "Per-channel blend operation.||0 alpha blend, 1 multiply, 2 screen, 3 overlay, 4 dodge, 5 add, 6 "        \
        "subtract, 7 and, 8 or, 9 xor, 10 remainder, 11 min, 12 max, 13 difference, 14 color1/color2 where lower" \
        " > upper")                                                                                               \
    PARAM(alphaMode, Int, "How the alphas weight the blend and what alpha results.||0 to 6")                      \
    /* Non-zero limits results to 0..255; zero keeps their low 8 bits. */                                         \
    PARAM(clamp, Int, "Non-zero limits results to 0..255; zero keeps their low 8 bits.||0 or 1")                  \
    /* Operation 14 picks color1 where the lower value is greater, else color2. */                                \
    PARAM(color1, Color, "Colour blend operation 14 picks where the lower value is greater.")                     \
    PARAM(color2, Color, "Colour blend operation 14 picks elsewhere.")                                            \
    PARAM(offset, Vector2Int, "Moves each upper layer from the centre of the first.|pixels")
    TARNWICK_OPERATOR(32, Merge, TARNWICK_FIELDS)
    TARNWICK_INPUTS(
        {OperatorFamily::Bitmap, MANY_INPUTS,
         "Layers: the first at the bottom, each further one blended onto the result."})
#undef TARNWICK_FIELDS

    static constexpr int32_t BLEND_OPERATION_COUNT = 15;
    static constexpr int32_t ALPHA_MODE_COUNT = 7;

    explicit Merge(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

private:
    void compute() override;
    int32_t selectedOperation_ = 0;
    int32_t selectedMode_ = 0;
};

}  // namespace tarnwick
