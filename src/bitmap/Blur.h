// Blur: a separable convolution of the input with a box, triangle or
// Gaussian kernel, horizontally, vertically or both, with a gain.
#pragma once

#include "bitmap/BitmapOperator.h"
#include "core/FloatOperator.h"

#include <vector>

namespace tarnwick {

// kernel: 0 box, 1 triangle, 2 Gaussian (any other value, and a Gaussian of
// radius 0, blur with a box). Box and triangle windows are running sums, so
// they cost the same at any radius; a Gaussian wider than
// EXACT_GAUSSIAN_RADIUS is three box blurs of the same spread. direction: 0 horizontal, 1 vertical, 2 both,
// horizontal first; other values leave the pixels as they were. wrap:
// non-zero wraps the window around the image, 0 shortens it at the edges.
// gain: output multiplier in sixteenths.
class Blur final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                              \
    PARAM(kernel, Int, "Kernel shape.||0 box, 1 triangle, 2 Gaussian", GAUSSIAN)                 \
    PARAM(direction, Int, "Axes blurred.||0 horizontal, 1 vertical, 2 both", BOTH)               \
    PARAM(wrap, Int, "Non-zero wraps the window around the edges, 0 shortens it there.||0 or 1") \
    PARAM(radius, Int, "Half width of the kernel.|pixels|0 or more", 4)                          \
    PARAM(gain, Int, "Output multiplier.|sixteenths (16 = unchanged)", 16)
    TARNWICK_OPERATOR(18, Blur, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Picture to blur."})
#undef TARNWICK_FIELDS

    // Radii are limited to 0..MAX_RADIUS, so a damaged stream cannot ask for
    // a kernel of billions of weights; real blurs stay far below the limit.
    static constexpr int32_t MAX_RADIUS = 1024;
    // Up to this radius a Gaussian is the exact kernel, at most 65 taps a
    // pixel; the show's blurs stay far below it.
    static constexpr int32_t EXACT_GAUSSIAN_RADIUS = 32;
    // The kernel and direction values the code names.
    static constexpr int32_t TRIANGLE = 1;
    static constexpr int32_t GAUSSIAN = 2;
    static constexpr int32_t HORIZONTAL = 0;
    static constexpr int32_t VERTICAL = 1;
    static constexpr int32_t BOTH = 2;

    explicit Blur(int32_t width = 256, int32_t height = 256);

private:
    void compute() override;
    enum class Along { ROWS, COLUMNS };
    // The lines a pass runs along: count lines of length pixels, lineStep
    // pixels from the start of one line to the next and step from one pixel
    // of a line to the next.
    struct Lines {
        int32_t count;
        int32_t length;
        size_t lineStep;
        size_t step;
    };
    static Lines linesOf(const Bitmap& bitmap, Along along);

    void buildWeights(int32_t shape, int32_t windowRadius);
    // Work per pixel of one pass, in the units of the project's work budget
    // (a noise octave of a pixel), for the kernel just built.
    int64_t passCost(int32_t shape) const;
    void blurPass(const Bitmap& source, Bitmap& target, Along along, int32_t shape, bool wrapAround,
                  int32_t gainValue);
    void blurBySums(const Bitmap& source, Bitmap& target, Along along, bool triangle, bool wrapAround,
                    int32_t gainValue);
    void blurByBoxes(const Bitmap& source, Bitmap& target, Along along, bool wrapAround, int32_t gainValue);
    void blurRows(const Bitmap& source, Bitmap& target, bool wrapAround, int32_t gainValue);
    void blurColumns(const Bitmap& source, Bitmap& target, bool wrapAround, int32_t gainValue);

    // The horizontal result when blurring in both directions, so the source
    // and target of each pass never alias.
    Bitmap scratch_;
    BudgetedBytes scratchBytes_;
    // 2 x radius + 1 weights, index i at distance i - radius from the centre.
    std::vector<float> weights_;
};

}  // namespace tarnwick
