#include "bitmap/Blur.h"

#include "base/MathUtil.h"

#include <algorithm>
#include <array>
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
// their distances from the centre. Only windows near a cut-off end differ from
// the whole kernel, so the others share its sum.
std::vector<float> outputFactors(const std::vector<float>& weights, int32_t length, bool wrapAround,
                                 int32_t gainValue) {
    int32_t radius = int32_t(weights.size() / 2);
    auto factorOf = [&](int32_t first, int32_t last) {
        float sum = 0.0f;
        for (int32_t i = first; i <= last; ++i) sum += weights[size_t(i)];
        return (1 / sum) * float(gainValue) * 0.0625f;
    };
    float whole = factorOf(0, 2 * radius);
    std::vector<float> factors(static_cast<size_t>(length), whole);
    if (!wrapAround) {
        for (int32_t p = 0; p < length; ++p) {
            if (p >= radius && p < length - radius) {
                p = length - radius - 1;
                continue;
            }
            factors[size_t(p)] = factorOf(std::max(0, radius - p), std::min(2 * radius, radius + length - 1 - p));
        }
    }
    return factors;
}

int64_t floorDivide(int64_t n, int64_t d) {
    int64_t q = n / d;
    return n % d < 0 ? q - 1 : q;
}

// Window sums along one line of pixels (a row or a column) from prefix sums,
// so that a window costs the same at any radius. Past the ends of a cut-off
// line the values are zero; a wrapped line repeats. The integer sums are
// exact; they are kept modulo 2^64, which no window sum reaches, so the
// large intermediate terms of a long line may wrap without harm.
class LineSums {
public:
    LineSums(int32_t length, bool wrapAround)
        : length_(length), wrap_(wrapAround), sums_(4 * (size_t(length) + 1)), sumsOfSums_(sums_.size()) {}

    // stride: pixels from one value of the line to the next.
    void load(const Pixel* first, size_t stride) {
        for (size_t n = 0; n < size_t(length_); ++n) {
            const uint8_t* pixel = &first[n * stride].r;
            for (size_t c = 0; c < 4; ++c) {
                sums_[4 * (n + 1) + c] = sums_[4 * n + c] + pixel[c];
                sumsOfSums_[4 * (n + 1) + c] = sumsOfSums_[4 * n + c] + sums_[4 * n + c];
            }
        }
    }

    // Every weight 1 from position - radius to position + radius.
    void box(int32_t position, int32_t radius, float* out) const {
        for (int c = 0; c < 4; ++c) out[c] = float(before(position + radius + 1, c) - before(position - radius, c));
    }

    // Weight radius + 1 - |distance|: the sum of radius + 1 windows of
    // radius + 1 values each.
    void triangle(int32_t position, int32_t radius, float* out) const {
        for (int c = 0; c < 4; ++c) {
            uint64_t middle = beforeBefore(position + 1, c);
            out[c] = float(beforeBefore(position + radius + 2, c) - middle - middle + beforeBefore(position - radius, c));
        }
    }

private:
    // The sum of the values at positions below n (negative positions count
    // negatively on a wrapped line, so that before(b) - before(a) is always
    // the sum from a to b - 1).
    uint64_t before(int64_t n, int c) const {
        if (!wrap_) return sums_[4 * size_t(std::clamp<int64_t>(n, 0, length_)) + size_t(c)];
        int64_t turns = floorDivide(n, length_);
        size_t rest = size_t(n - turns * length_);
        return uint64_t(turns) * sums_[4 * size_t(length_) + size_t(c)] + sums_[4 * rest + size_t(c)];
    }

    // The sum of before(m) over 0 <= m < n, in the same sense.
    uint64_t beforeBefore(int64_t n, int c) const {
        uint64_t whole = sums_[4 * size_t(length_) + size_t(c)];
        uint64_t wholeOfWholes = sumsOfSums_[4 * size_t(length_) + size_t(c)];
        if (!wrap_) {
            if (n <= 0) return 0;
            if (n <= length_) return sumsOfSums_[4 * size_t(n) + size_t(c)];
            return wholeOfWholes + uint64_t(n - length_) * whole;
        }
        int64_t turns = floorDivide(n, length_);
        int64_t rest = n - turns * length_;
        uint64_t earlierTurns = uint64_t(turns * (turns - 1) / 2);
        return uint64_t(length_) * whole * earlierTurns + uint64_t(turns) * wholeOfWholes +
               uint64_t(rest) * uint64_t(turns) * whole + sumsOfSums_[4 * size_t(rest) + size_t(c)];
    }

    int64_t length_;
    bool wrap_;
    // Four channels per entry; entry n sums positions 0 to n - 1.
    std::vector<uint64_t> sums_;
    std::vector<uint64_t> sumsOfSums_;
};

// The radii of three box blurs whose succession is close to a Gaussian of
// standard deviation sigma (variance 12 sigma^2 / 3 per box of odd width).
std::array<int32_t, 3> gaussianBoxRadii(float sigma) {
    double variance = double(sigma) * double(sigma);
    int32_t lower = int32_t(std::floor(std::sqrt(4 * variance + 1)));
    if (lower % 2 == 0) --lower;
    double lowerBoxes = (12 * variance - 3.0 * lower * lower - 12.0 * lower - 9) / (-4.0 * lower - 4);
    int32_t lowerCount = int32_t(std::lround(lowerBoxes));
    std::array<int32_t, 3> radii{};
    for (int32_t i = 0; i < 3; ++i) radii[size_t(i)] = (i < lowerCount ? lower - 1 : lower + 1) / 2;
    return radii;
}

// Averages every window of 2 radius + 1 entries along a line of entries of
// `channels` floats each, into out (which may not alias values). Past the
// ends of a cut-off line the entries count as zero; a wrapped line repeats.
void boxAverage(const float* values, int32_t length, size_t channels, int32_t radius, bool wrapAround,
                std::vector<double>& sums, float* out) {
    sums.assign(channels * (size_t(length) + 1), 0.0);
    for (size_t n = 0; n < size_t(length); ++n) {
        for (size_t c = 0; c < channels; ++c) sums[channels * (n + 1) + c] = sums[channels * n + c] + values[channels * n + c];
    }
    auto before = [&](int64_t n, size_t c) {
        if (!wrapAround) return sums[channels * size_t(std::clamp<int64_t>(n, 0, length)) + c];
        int64_t turns = floorDivide(n, length);
        return double(turns) * sums[channels * size_t(length) + c] + sums[channels * size_t(n - turns * length) + c];
    };
    double scale = 1.0 / double(2 * radius + 1);
    for (int32_t p = 0; p < length; ++p) {
        if (p >= radius && p + radius < length) {
            // Inside the line: no wrapping or cutting, so no index to fix.
            const double* first = &sums[channels * size_t(p - radius)];
            const double* end = &sums[channels * size_t(p + radius + 1)];
            for (size_t c = 0; c < channels; ++c) out[channels * size_t(p) + c] = float((end[c] - first[c]) * scale);
            continue;
        }
        for (size_t c = 0; c < channels; ++c) {
            out[channels * size_t(p) + c] = float((before(p + radius + 1, c) - before(p - radius, c)) * scale);
        }
    }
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
    buildWeights(shape, windowRadius);
    if (!chargeWork(passes == BOTH ? 2 * passCost(shape) : passCost(shape))) return;
    // The intermediate bitmap of two passes, and the float copy an exact
    // vertical Gaussian reads.
    int64_t pixels = bitmap_.pixelCount();
    bool exactColumns = passes != HORIZONTAL && shape == GAUSSIAN && windowRadius > 0 &&
                        windowRadius <= EXACT_GAUSSIAN_RADIUS;
    int64_t scratchBytes = (passes == BOTH ? pixels * int64_t(sizeof(Pixel)) : 0) +
                           (exactColumns ? pixels * 4 * int64_t(sizeof(float)) : 0);
    if (!reserveScratch(scratchBytes_, scratchBytes)) return;
    scratch_.resize(passes == BOTH ? bitmap_.size() : BitmapSize{0, 0});

    // The input's bitmap has the size adjustSize just took from it.
    const Bitmap& source = input->bitmap();
    if (bitmap_.pixelCount() > 0) {
        switch (passes) {
        case HORIZONTAL: blurPass(source, bitmap_, Along::ROWS, shape, wrapAround, gainValue); break;
        case VERTICAL: blurPass(source, bitmap_, Along::COLUMNS, shape, wrapAround, gainValue); break;
        case BOTH:
            blurPass(source, scratch_, Along::ROWS, shape, wrapAround, gainValue);
            blurPass(scratch_, bitmap_, Along::COLUMNS, shape, wrapAround, gainValue);
            break;
        default: break;
        }
    }
}

void Blur::blurPass(const Bitmap& source, Bitmap& target, Along along, int32_t shape, bool wrapAround,
                    int32_t gainValue) {
    int32_t windowRadius = int32_t(weights_.size() / 2);
    if (shape != GAUSSIAN || windowRadius == 0) {
        blurBySums(source, target, along, shape == TRIANGLE, wrapAround, gainValue);
    } else if (windowRadius > EXACT_GAUSSIAN_RADIUS) {
        blurByBoxes(source, target, along, wrapAround, gainValue);
    } else if (along == Along::ROWS) {
        blurRows(source, target, wrapAround, gainValue);
    } else {
        blurColumns(source, target, wrapAround, gainValue);
    }
}

Blur::Lines Blur::linesOf(const Bitmap& bitmap, Along along) {
    size_t width = size_t(bitmap.width());
    if (along == Along::ROWS) return {bitmap.height(), bitmap.width(), width, 1};
    return {bitmap.width(), bitmap.height(), 1, width};
}

void Blur::blurBySums(const Bitmap& source, Bitmap& target, Along along, bool triangle, bool wrapAround,
                      int32_t gainValue) {
    Lines lines = linesOf(source, along);
    int32_t windowRadius = int32_t(weights_.size() / 2);
    std::vector<float> factors = outputFactors(weights_, lines.length, wrapAround, gainValue);
    LineSums sums(lines.length, wrapAround);
    float window[4];
    for (int32_t line = 0; line < lines.count; ++line) {
        sums.load(source.pixels() + size_t(line) * lines.lineStep, lines.step);
        Pixel* out = target.pixels() + size_t(line) * lines.lineStep;
        for (int32_t p = 0; p < lines.length; ++p) {
            if (triangle) {
                sums.triangle(p, windowRadius, window);
            } else {
                sums.box(p, windowRadius, window);
            }
            storePixel(window, factors[size_t(p)], &out[size_t(p) * lines.step].r);
        }
    }
}

void Blur::blurByBoxes(const Bitmap& source, Bitmap& target, Along along, bool wrapAround, int32_t gainValue) {
    Lines lines = linesOf(source, along);
    std::array<int32_t, 3> radii = gaussianBoxRadii(float(weights_.size() / 2) / 3.0f);
    float factor = float(gainValue) * 0.0625f;
    // A cut-off line is blurred with zeros around it, along with a fifth
    // channel that is 1 on the line: dividing by its blur gives each window
    // the weights it uses, as the exact kernel does. The zeros reach as far
    // as the three boxes together.
    size_t channels = wrapAround ? 4 : 5;
    size_t margin = wrapAround ? 0 : size_t(radii[0] + radii[1] + radii[2]);
    int32_t padded = lines.length + 2 * int32_t(margin);
    std::vector<float> values(channels * size_t(padded));
    std::vector<float> blurred(values.size());
    std::vector<double> sums;
    float window[4];
    for (int32_t line = 0; line < lines.count; ++line) {
        const Pixel* in = source.pixels() + size_t(line) * lines.lineStep;
        std::fill(values.begin(), values.end(), 0.0f);
        for (size_t p = 0; p < size_t(lines.length); ++p) {
            float* entry = &values[channels * (margin + p)];
            pixelToFloats(&in[p * lines.step].r, entry);
            if (channels == 5) entry[4] = 1.0f;
        }
        boxAverage(values.data(), padded, channels, radii[0], wrapAround, sums, blurred.data());
        boxAverage(blurred.data(), padded, channels, radii[1], wrapAround, sums, values.data());
        boxAverage(values.data(), padded, channels, radii[2], wrapAround, sums, blurred.data());
        Pixel* out = target.pixels() + size_t(line) * lines.lineStep;
        for (size_t p = 0; p < size_t(lines.length); ++p) {
            const float* entry = &blurred[channels * (margin + p)];
            float scale = channels == 5 ? factor / entry[4] : factor;
            for (size_t c = 0; c < 4; ++c) window[c] = entry[c];
            storePixel(window, scale, &out[p * lines.step].r);
        }
    }
}

int64_t Blur::passCost(int32_t shape) const {
    int64_t taps = int64_t(weights_.size());
    if (shape != GAUSSIAN || taps == 1) return 2;
    return taps > 2 * EXACT_GAUSSIAN_RADIUS + 1 ? 8 : 1 + taps / 8;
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
