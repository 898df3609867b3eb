/*
 * Implements two per-pixel filters. AdjustLevel2D builds one 256-entry table per channel from the
 * level colours and the curve table, then sends every input pixel through the four tables;
 * DetectEdges compares each pixel's red neighbours, wrapping at the borders, and writes an opaque
 * grey from edgeGrey. Both fall back to the base compute without an input, take the input's size
 * through adjustSize, and stop if the one-unit work charge is refused.
 */
#include "bitmap/ToneFilters.h"

#include "bitmap/CurveTable.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarnwick {

namespace {

// The result depends only on the channel's own value, so each channel's 256
// possible values are mapped once per execution.
std::array<uint8_t, 256> levelMap(int32_t inLow, int32_t inHigh, int32_t outLow, int32_t outHigh,
                                  const std::array<int32_t, 256>& curve) {
    // Equal levels use a range of 1, which turns the map into a step: values at or below inLow use
    // curve[0] and values above use curve[255] (inLow 100: 101 gives 256, clamped to 255).
    // Otherwise inLow 64, inHigh 192 sends 128 to curve index 128.
    int32_t range = inLow == inHigh ? 1 : inHigh - inLow;
    std::array<uint8_t, 256> map;
    for (int32_t value = 0; value < 256; ++value) {
        int32_t t = std::clamp((value - inLow) * 256 / range, 0, 255);
        // The curve entry scales the output span in 1/256 steps, and the result is clamped to a
        // byte.
        map[size_t(value)] = uint8_t(std::clamp(outLow + (outHigh - outLow) * curve[size_t(t)] / 256, 0, 255));
    }
    return map;
}

// The float constants 0.02 and 0.001, widened to double.
constexpr double EMBOSS_SCALE = double(0.02f);
constexpr double GRADIENT_SCALE = double(0.001f);

// Mode 2 squares the gradient, mode 1 adds the magnitudes, and every other mode is the signed
// emboss, so a flat area comes out 128 in the emboss and 0 in the other two.
uint8_t edgeGrey(int32_t mode, double strength, int32_t dv, int32_t dh) {
    float e;
    if (mode == 2) {
        e = float(strength * double(dh * dh + dv * dv) * GRADIENT_SCALE);
    } else if (mode == 1) {
        e = float(strength * double(std::abs(dv) + std::abs(dh)) * EMBOSS_SCALE);
    } else {
        float m = float(strength * double(dv + dh) * EMBOSS_SCALE);
        if (m < -128) m = -127;
        if (m > 127) m = 127;
        e = m + 128;
    }
    if (e > 255) e = 255;
    // Modulo 256 of the truncated value; the int64 holds any strength's
    // result, where a 32-bit conversion could overflow.
    return uint8_t(int64_t(e));
}

}  // namespace

AdjustLevel2D::AdjustLevel2D(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void AdjustLevel2D::compute() {
    BitmapOperator* input = executedInput(0);
    if (!input) {
        BitmapOperator::compute();
        return;
    }
    adjustSize();
    if (!chargeWork(1)) return;
    CurveTable table = curveTable(curve.getValue());
    Color low = inLow.getValue();
    Color high = inHigh.getValue();
    Color outFrom = outLow.getValue();
    Color outTo = outHigh.getValue();
    std::array<std::array<uint8_t, 256>, 4> maps = {
        levelMap(low.r, high.r, outFrom.r, outTo.r, table.channel[0]),
        levelMap(low.g, high.g, outFrom.g, outTo.g, table.channel[1]),
        levelMap(low.b, high.b, outFrom.b, outTo.b, table.channel[2]),
        levelMap(low.a, high.a, outFrom.a, outTo.a, table.channel[3])};

    // The input's bitmap has the size adjustSize just took from it.
    const Pixel* in = input->bitmap().pixels();
    Pixel* out = bitmap_.pixels();
    for (int32_t i = 0; i < bitmap_.pixelCount(); ++i) {
        out[i] = Pixel{maps[0][in[i].r], maps[1][in[i].g], maps[2][in[i].b], maps[3][in[i].a]};
    }
}

DetectEdges::DetectEdges(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void DetectEdges::compute() {
    BitmapOperator* input = executedInput(0);
    if (!input) {
        BitmapOperator::compute();
        return;
    }
    adjustSize();
    if (!chargeWork(1)) return;
    double scale = double(strength.getValue());
    int32_t mode = edgeMode.getValue();

    if (bitmap_.pixelCount() > 0) {
        const Bitmap& source = input->bitmap();
        int32_t width = bitmap_.width();
        int32_t height = bitmap_.height();
        auto red = [&](int32_t column, int32_t row) { return int32_t(source.at(column, row).r); };
        for (int32_t y = 0; y < height; ++y) {
            // Neighbours wrap around the edges, as if the image tiled.
            int32_t above = y == 0 ? height - 1 : y - 1;
            int32_t below = y == height - 1 ? 0 : y + 1;
            Pixel* out = &bitmap_.at(0, y);
            for (int32_t x = 0; x < width; ++x) {
                // A one-pixel-wide image wraps onto itself, so left and right are the same pixel
                // and dh is 0.
                int32_t left = x == 0 ? width - 1 : x - 1;
                int32_t right = x == width - 1 ? 0 : x + 1;
                int32_t dv = red(x, above) - red(x, below);
                int32_t dh = red(left, y) - red(right, y);
                uint8_t grey = edgeGrey(mode, scale, dv, dh);
                // Only red is read; the output is opaque grey whatever the input's alpha.
                out[x] = Pixel{grey, grey, grey, 255};
            }
        }
    }
}

}  // namespace tarnwick
