// PerlinNoise: fractal value noise from an integer-hash lattice, stretched
// to span colorLow to colorHigh, optionally tiling seamlessly.
#pragma once

#include "bitmap/BitmapOperator.h"
#include "core/VectorParameters.h"

#include <vector>

namespace tarnwick {

// Octave k samples the lattice at 2^k times the base frequency with weight
// (persistence / 255)^k. An input only lends its size; its pixels are unused.
class PerlinNoise final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                               \
    PARAM(persistence, Int, "Weight of each octave relative to the one before.|1/255|0 to 255", 128)              \
    /* Stored in the stream, read, and never used. */                                                             \
    PARAM(reserved, Int, "Stored and never used.")                                                                \
    PARAM(octaves, Int, "Number of noise layers, each at twice the frequency.||1 or more (0 gives flat grey)", 4) \
    PARAM(seed, Int, "Varies the noise pattern.")                                                                 \
    /* 1 makes the left and right, and the top and bottom, edges continue */                                      \
    /* into each other. */                                                                                        \
    PARAM(seamless, Int, "1 makes opposite edges continue into each other.||0 or 1")                              \
    PARAM(colorLow, Color, "Colour of the lowest noise value.")                                                   \
    PARAM(colorHigh, Color, "Colour of the highest noise value.", WHITE)
    TARNWICK_OPERATOR(33, PerlinNoise, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Optional picture that lends its size only."})
#undef TARNWICK_FIELDS

    // Beyond this many octaves the lattice coordinates leave the int32 range,
    // so larger counts are treated as this one.
    static constexpr int32_t MAX_OCTAVES = 32;

    explicit PerlinNoise(int32_t width = 256, int32_t height = 256);

    // Of the last execution: persistence / 255, and the normalisation that
    // keeps the octave sum within -0.5..0.5.
    float persistenceFactor = 0.0f;
    float amplitude = 0.0f;

    // The unscaled noise of the last execution, one sample per pixel.
    const std::vector<float>& samples() const { return samples_; }

private:
    void compute() override;
    std::vector<float> samples_;
    BudgetedBytes samplesBytes_;
};

}  // namespace tarnwick
