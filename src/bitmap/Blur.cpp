#include "bitmap/Blur.h"

#include "base/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tarnwick {

namespace {

// One pixel's four channels in one SSE register. GCC and Clang lower the
// operators to packed instructions, which round each lane exactly like
// scalar code, so a pixel costs one instruction where four would do.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
using Bytes4 = uint8_t __attribute__((vector_size(4)));

Float4 load4(const float* values) {
    Float4 v;
    std::memcpy(&v, values, sizeof v);
    return v;
}

// The four channels of a pixel, exactly, as floats.
void pixelToFloats(const uint8_t* pixel, float* out) {
    Bytes4 bytes;
    std::memcpy(&bytes, pixel, sizeof bytes);
    Float4 values = __builtin_convertvector(bytes, Float4);
    std::memcpy(out, &values, sizeof values);
}

void pixelsToFloats(const uint8_t* pixels, size_t count, float* out) {
    for (size_t i = 0; i < count; ++i) pixelToFloats(pixels + 4 * i, out + 4 * i);
}

// Each channel sum x factor, limited to 255 and truncated. Values are
// non-negative except under a negative gain, which gives 0 rather than a
// wrapped byte.
void storePixel(const float* sums, float factor, uint8_t* out) {
    Float4 v = load4(sums) * factor;
    v = v >= 255.0f ? Float4{255, 255, 255, 255} : v;
    v = v > 0.0f ? v : Float4{0, 0, 0, 0};
    Bytes4 bytes = __builtin_convertvector(__builtin_convertvector(v, Int4), Bytes4);
    std::memcpy(out, &bytes, sizeof bytes);
}

// sums[k] = the sum over taps i of weights[i] x taps[i][k], added in tap
// order for every k. Blocks of sums stay in registers across all taps; each
// sum still sees its additions in the same order as alone.
void accumulateTaps(const std::vector<const float*>& taps, const std::vector<float>& weights, size_t length,
                    float* sums) {
    constexpr size_t LANES = 4;
    constexpr size_t VECTORS = 8;
    constexpr size_t BLOCK = LANES * VECTORS;
    size_t k = 0;
    for (; k + BLOCK <= length; k += BLOCK) {
        Float4 block[VECTORS] = {};
        for (size_t i = 0; i < taps.size(); ++i) {
            const float* values = taps[i] + k;
            float weight = weights[i];
#pragma GCC unroll 8
            for (size_t v = 0; v < VECTORS; ++v) block[v] += weight * load4(values + LANES * v);
        }
        std::memcpy(sums + k, block, sizeof block);
    }
    for (; k < length; ++k) {
        float sum = 0.0f;
        for (size_t i = 0; i < taps.size(); ++i) sum += weights[i] * taps[i][k];
        sums[k] = sum;
    }
}

// Where each position of a window-padded line (radius extra on either side)
// reads from: the wrapped index, or -1 where the window is cut off.
std::vector<int32_t> paddedSources(int32_t length, int32_t radius, bool wrapAround) {
    std::vector<int32_t> sources(size_t(length) + 2 * size_t(radius));
    for (size_t p = 0; p < sources.size(); ++p) {
        int32_t index = int32_t(p) - radius;
        if (wrapAround) {
            sources[p] = (index % length + length) % length;
        } else {
            sources[p] = index >= 0 && index < length ? index : -1;
        }
    }
    return sources;
}

// Per output position: (1 / the sum of the weights its window uses) x gain /
// 16. A cut-off window skips its outside weights, so the weights left keep
// their distances from the centre.
std::vector<float> outputFactors(const std::vector<float>& weights, int32_t length, bool wrapAround,
                                 int32_t gainValue) {
    int32_t radius = int32_t(weights.size() / 2);
    std::vector<float> factors(static_cast<size_t>(length));
    for (int32_t p = 0; p < length; ++p) {
        int32_t first = wrapAround ? 0 : std::max(0, radius - p);
        int32_t last = wrapAround ? 2 * radius : std::min(2 * radius, radius + length - 1 - p);
        float sum = 0.0f;
        for (int32_t i = first; i <= last; ++i) sum += weights[size_t(i)];
        factors[size_t(p)] = (1 / sum) * float(gainValue) * 0.0625f;
    }
    return factors;
}

}  // namespace

Blur::Blur(int32_t width, int32_t height) : BitmapOperator(width, height), scratch_(width, height) {}

void Blur::compute() {
    int32_t shape = kernel.getValue();
    int32_t passes = direction.getValue();
    bool wrapAround = wrap.getValue() != 0;
    int32_t windowRadius = std::clamp(radius.getValue(), 0, MAX_RADIUS);
    int32_t gainValue = gain.getValue();
    BitmapOperator* input = executedInput(0);
    if (!input) {
        BitmapOperator::compute();
        return;
    }
    adjustSize();
    scratch_.resize(bitmap_.size());
    buildWeights(shape, windowRadius);

    // The input's bitmap has the size adjustSize just took from it.
    const Bitmap& source = input->bitmap();
    if (bitmap_.pixelCount() > 0) {
        switch (passes) {
        case HORIZONTAL: blurRows(source, bitmap_, wrapAround, gainValue); break;
        case VERTICAL: blurColumns(source, bitmap_, wrapAround, gainValue); break;
        case BOTH:
            blurRows(source, scratch_, wrapAround, gainValue);
            blurColumns(scratch_, bitmap_, wrapAround, gainValue);
            break;
        default: break;
        }
    }
}

void Blur::buildWeights(int32_t shape, int32_t windowRadius) {
    weights_.assign(2 * size_t(windowRadius) + 1, 1.0f);
    if (shape == TRIANGLE) {
        for (int32_t i = 0; i <= 2 * windowRadius; ++i) {
            weights_[size_t(i)] = float(i <= windowRadius ? i + 1 : 2 * windowRadius - i + 1);
        }
    } else if (shape == GAUSSIAN && windowRadius > 0) {
        // The constant factor cancels in the normalisation but is kept, since
        // it decides how each weight rounds.
        float s = float(windowRadius) / 3.0f;
        for (int32_t i = 0; i <= 2 * windowRadius; ++i) {
            int32_t distance = i - windowRadius;
            weights_[size_t(i)] = std::exp(-float(distance * distance) / (2 * s * s)) / (s * std::sqrt(2 * PI));
        }
    }
}

void Blur::blurRows(const Bitmap& source, Bitmap& target, bool wrapAround, int32_t gainValue) {
    int32_t width = source.width();
    int32_t windowRadius = int32_t(weights_.size() / 2);
    std::vector<int32_t> sourceColumn = paddedSources(width, windowRadius, wrapAround);
    std::vector<float> factors = outputFactors(weights_, width, wrapAround, gainValue);
    // The padding outside a cut-off window holds zeros: adding weight x 0
    // leaves every sum exactly as skipping that weight would.
    std::vector<float> line(sourceColumn.size() * 4);
    std::vector<const float*> taps(weights_.size());
    for (size_t i = 0; i < taps.size(); ++i) taps[i] = line.data() + 4 * i;
    std::vector<float> sums(size_t(width) * 4);

    size_t radius = size_t(windowRadius);
    size_t rowEnd = radius + size_t(width);
    for (int32_t row = 0; row < source.height(); ++row) {
        const uint8_t* in = &source.pixels()[size_t(row) * size_t(width)].r;
        // The row itself, then the padding on either side of it.
        pixelsToFloats(in, size_t(width), &line[4 * radius]);
        auto pad = [&](size_t p) {
            int32_t column = sourceColumn[p];
            if (column < 0) {
                std::fill_n(&line[4 * p], 4, 0.0f);
            } else {
                pixelToFloats(in + 4 * size_t(column), &line[4 * p]);
            }
        };
        for (size_t p = 0; p < radius; ++p) pad(p);
        for (size_t p = rowEnd; p < sourceColumn.size(); ++p) pad(p);
        accumulateTaps(taps, weights_, sums.size(), sums.data());
        uint8_t* out = &target.pixels()[size_t(row) * size_t(width)].r;
        for (size_t x = 0; x < size_t(width); ++x) storePixel(&sums[4 * x], factors[x], out + 4 * x);
    }
}

void Blur::blurColumns(const Bitmap& source, Bitmap& target, bool wrapAround, int32_t gainValue) {
    int32_t width = source.width();
    int32_t height = source.height();
    int32_t windowRadius = int32_t(weights_.size() / 2);
    std::vector<float> values(size_t(source.pixelCount()) * 4);
    pixelsToFloats(&source.pixels()->r, size_t(source.pixelCount()), values.data());
    std::vector<int32_t> sourceRow = paddedSources(height, windowRadius, wrapAround);
    std::vector<float> factors = outputFactors(weights_, height, wrapAround, gainValue);
    size_t rowLength = size_t(width) * 4;
    std::vector<const float*> taps;
    std::vector<float> tapWeights;
    std::vector<float> sums(rowLength);

    for (int32_t row = 0; row < height; ++row) {
        // Rows outside a cut-off window are skipped along with their weights.
        taps.clear();
        tapWeights.clear();
        for (size_t i = 0; i < weights_.size(); ++i) {
            int32_t from = sourceRow[size_t(row) + i];
            if (from < 0) continue;
            taps.push_back(values.data() + size_t(from) * rowLength);
            tapWeights.push_back(weights_[i]);
        }
        accumulateTaps(taps, tapWeights, rowLength, sums.data());
        uint8_t* out = &target.pixels()[size_t(row) * size_t(width)].r;
        for (size_t x = 0; x < size_t(width); ++x) storePixel(&sums[4 * x], factors[size_t(row)], out + 4 * x);
    }
}

}  // namespace tarnwick
