// Per-pixel tone filters: AdjustLevel2D remaps every channel through levels
// and a curve; DetectEdges turns the red channel into an edge or emboss image.
#pragma once

#include "bitmap/BitmapOperator.h"
#include "core/VectorParameters.h"

namespace tarnwick {

// Per channel (alpha included) the input range inLow..inHigh is mapped
// through the curve onto outLow..outHigh. Equal inLow and inHigh make a hard
// threshold at inLow.
class AdjustLevel2D final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                              \
    PARAM(inLow, Color, "Input level that maps to outLow, per channel.|0 to 255 per channel", BLACK_TRANSPARENT) \
    PARAM(inHigh, Color,                                                                                         \
        "Input level that maps to outHigh, per channel; equal to inLow makes a threshold.|0 to 255 per "         \
        "channel", WHITE)                                                                                        \
    PARAM(curve, Color,                                                                                          \
        "Response curve, one byte per channel: 128 is straight, less bends toward the high end, "                \
        "more toward the low end.|0 to 255 per channel", LINEAR_CURVE)                                           \
    PARAM(outLow, Color, "Output level of inLow, per channel.|0 to 255 per channel", BLACK_TRANSPARENT)          \
    PARAM(outHigh, Color, "Output level of inHigh, per channel.|0 to 255 per channel", WHITE)
    TARNWICK_OPERATOR(17, AdjustLevel2D, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Picture to adjust."})
#undef TARNWICK_FIELDS

    explicit AdjustLevel2D(int32_t width = 256, int32_t height = 256);

private:
    void compute() override;
};

// Differences of the red channel between the neighbours above and below and
// left and right, the image treated as tiling. edgeMode 0: their signed sum
// as an emboss around grey 128; 1: the sum of their magnitudes; 2: the
// squared gradient magnitude. strength scales the result.
class DetectEdges final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                         \
    PARAM(strength, Int, "Multiplies the edge values.", 50) \
    PARAM(edgeMode, Int, "Edge measure.||0 emboss around grey 128, 1 sum of magnitudes, 2 squared gradient")
    TARNWICK_OPERATOR(21, DetectEdges, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Picture whose red channel is examined."})
#undef TARNWICK_FIELDS

    explicit DetectEdges(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

private:
    void compute() override;
};

}  // namespace tarnwick
