#include "bitmap/Generators.h"

#include "bitmap/CurveTable.h"
#include "core/StreamReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tarnwick {

namespace {

// Parameters may hold any int32, so coordinate arithmetic wraps modulo 2^32
// as the machine does instead of overflowing into undefined behaviour.
int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t wrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

// The unit conversion of generator coordinates: value x size / 256.
int32_t unitsToPixels(int32_t value, int32_t size) { return wrapMul(value, size) / 256; }

// A plain float-to-int conversion, except that NaN gives 0 and values beyond
// the int32 range saturate: a gradient of length 0 or a radius of 0 divides
// by zero.
int32_t truncateToInt(float x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (x < -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(x);
}

// A triangle wave of period 512 over the levels 0..255.
int32_t foldLevel(int32_t level) { return (level & 256) ? 255 - (level & 255) : level & 255; }

Pixel withAlpha(Pixel p, uint8_t alpha) {
    p.a = alpha;
    return p;
}

// The colours a generator chooses from per pixel, each also laid over a
// transparent pixel once, which is all the blending needed without an input.
class Palette {
public:
    explicit Palette(std::vector<Pixel> colors) : colors_(std::move(colors)) {
        overTransparent_.reserve(colors_.size());
        for (Pixel c : colors_) overTransparent_.push_back(blendOver(c, Pixel{0, 0, 0, 0}));
    }

    // Lays the colour chosen for each pixel over the pixel below it, or over
    // transparent black when there is nothing below.
    void paintRow(const int32_t* index, const Pixel* under, Pixel* out, int32_t count) const {
        if (!under) {
            for (int32_t j = 0; j < count; ++j) out[j] = overTransparent_[size_t(index[j])];
            return;
        }
        for (int32_t j = 0; j < count; ++j) out[j] = blendOver(colors_[size_t(index[j])], under[j]);
    }

private:
    std::vector<Pixel> colors_;
    std::vector<Pixel> overTransparent_;
};

// The first input's pixels, walked in step with this bitmap's: its size is
// the one adjustSize just took from the same input.
const Pixel* underlyingPixels(BitmapOperator* input) { return input ? input->bitmap().pixels() : nullptr; }

}  // namespace

Canvas::Canvas(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void Canvas::load(StreamReader& stream) {
    size_t at = stream.offset();
    int32_t width = stream.readInt32();
    int32_t height = stream.readInt32();
    bool fits = width >= 0 && height >= 0 && int64_t(width) * height <= Bitmap::MAX_PIXELS;
    if (!stream.failed() && !fits) {
        stream.failAt(at, "canvas size " + std::to_string(width) + " x " + std::to_string(height) +
                              " is negative or too large");
    }
    // A damaged size leaves an empty canvas, which every dependant handles.
    bitmap_.resize(stream.failed() ? BitmapSize{0, 0} : BitmapSize{width, height});
    BitmapOperator::load(stream);
}

void Canvas::compute() {
    if (!chargeWork(1)) return;
    // Taken lazily: a flat bitmap nobody reads (an upload the budget
    // refuses) never takes its memory.
    bitmap_.fill(toPixel(color.getValue()));
}

Rect::Rect(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void Rect::compute() {
    BitmapOperator* input = executedInput(0);
    adjustSize();
    if (!chargeWork(1)) return;
    Int2 p = position.getValue();
    Int2 s = size.getValue();
    Pixel inside = toPixel(color.getValue());
    Pixel outside = withAlpha(inside, 0);

    if (bitmap_.pixelCount() > 0) {
        int32_t width = bitmap_.width();
        int32_t height = bitmap_.height();
        // The far edges are exclusive, so a size of 0 still covers one unit.
        int32_t x0 = std::clamp(unitsToPixels(p.x, width), 0, width);
        int32_t x1 = std::clamp(unitsToPixels(wrapAdd(wrapAdd(p.x, s.x), 1), width), x0, width);
        int32_t y0 = unitsToPixels(p.y, height);
        int32_t y1 = unitsToPixels(wrapAdd(wrapAdd(p.y, s.y), 1), height);
        const Pixel* under = underlyingPixels(input);
        for (int32_t row = 0; row < height; ++row) {
            size_t offset = size_t(row) * size_t(width);
            Pixel* out = bitmap_.pixels() + offset;
            bool rowInside = y0 <= row && row < y1;
            int32_t spanBegin = rowInside ? x0 : 0;
            int32_t spanEnd = rowInside ? x1 : 0;
            if (!under) {
                std::fill(out, out + width, outside);
                std::fill(out + spanBegin, out + spanEnd, inside);
                continue;
            }
            const Pixel* below = under + offset;
            for (int32_t j = 0; j < width; ++j) {
                out[j] = blendOver(spanBegin <= j && j < spanEnd ? inside : outside, below[j]);
            }
        }
    }
}

Gradient::Gradient(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void Gradient::compute() {
    BitmapOperator* input = executedInput(0);
    adjustSize();
    if (!chargeWork(1)) return;
    int32_t shape = mode.getValue();
    Int2 from = start.getValue();
    Int2 to = end.getValue();
    Color a = colorA.getValue();
    Color b = colorB.getValue();
    CurveTable table = curveTable(curve.getValue());

    if (bitmap_.pixelCount() > 0) {
        int32_t width = bitmap_.width();
        int32_t height = bitmap_.height();
        // Indices 0..255 are the mixes by level, 256..511 the same with alpha
        // 0 for the pixels beyond the ends in modes 0 and 1.
        std::vector<Pixel> colors(512);
        for (int32_t level = 0; level < 256; ++level) {
            colors[size_t(level)] = table.mix(a, b, level);
            colors[size_t(256 + level)] = withAlpha(colors[size_t(level)], 0);
        }
        Palette palette(std::move(colors));
        bool transparentBeyondEnds = shape == 0 || shape == 1;

        int32_t x1 = unitsToPixels(from.x, width);
        int32_t y1 = unitsToPixels(from.y, height);
        int32_t dx = wrapSub(unitsToPixels(to.x, width), x1);
        int32_t dy = wrapSub(unitsToPixels(to.y, height), y1);
        float length = std::sqrt(float(wrapAdd(wrapMul(dx, dx), wrapMul(dy, dy))));

        const Pixel* under = underlyingPixels(input);
        std::vector<int32_t> index(size_t(width), 0);
        for (int32_t row = 0; row < height; ++row) {
            // The projection onto the line grows by dx per column; modular
            // arithmetic makes the running sum equal the direct product.
            uint32_t projection = uint32_t(wrapMul(wrapSub(0, x1), dx)) + uint32_t(wrapMul(wrapSub(row, y1), dy));
            for (int32_t j = 0; j < width; ++j, projection += uint32_t(dx)) {
                float t = float(int32_t(projection)) / length;
                int32_t level = truncateToInt(t * 255.0f / length);
                if (shape == 3) {
                    index[size_t(j)] = foldLevel(level);
                    continue;
                }
                bool outside = level < 0 || level > 255;
                level = std::clamp(level, 0, 255);
                if (shape == 1) level = 255 - 2 * std::min(level, 255 - level);
                index[size_t(j)] = outside && transparentBeyondEnds ? 256 + level : level;
            }
            size_t offset = size_t(row) * size_t(width);
            palette.paintRow(index.data(), under ? under + offset : nullptr, bitmap_.pixels() + offset, width);
        }
    }
}

Radial::Radial(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void Radial::compute() {
    BitmapOperator* input = executedInput(0);
    adjustSize();
    if (!chargeWork(1)) return;
    int32_t shape = mode.getValue();
    Int2 middle = center.getValue();
    float r = float(radius.getValue());
    Color a = colorA.getValue();
    Color b = colorB.getValue();
    CurveTable table = curveTable(curve.getValue());

    if (bitmap_.pixelCount() > 0) {
        int32_t width = bitmap_.width();
        int32_t height = bitmap_.height();
        constexpr int32_t A_TRANSPARENT = 256;
        constexpr int32_t B_TRANSPARENT = 257;
        constexpr int32_t B_OPAQUE = 258;
        std::vector<Pixel> colors(259);
        for (int32_t level = 0; level < 256; ++level) colors[size_t(level)] = table.mix(a, b, level);
        colors[A_TRANSPARENT] = withAlpha(toPixel(a), 0);
        colors[B_TRANSPARENT] = withAlpha(toPixel(b), 0);
        colors[B_OPAQUE] = toPixel(b);
        Palette palette(std::move(colors));

        int32_t cx = unitsToPixels(middle.x, width);
        int32_t cy = unitsToPixels(middle.y, height);
        auto levelAt = [r](float distance) { return truncateToInt(distance * 255.0f / r); };

        const Pixel* under = underlyingPixels(input);
        std::vector<int32_t> index(size_t(width), 0);
        for (int32_t row = 0; row < height; ++row) {
            int32_t dy = wrapSub(row, cy);
            int32_t dySquared = wrapMul(dy, dy);
            for (int32_t j = 0; j < width; ++j) {
                int32_t dx = wrapSub(j, cx);
                float d = std::sqrt(float(wrapAdd(wrapMul(dx, dx), dySquared)));
                int32_t& chosen = index[size_t(j)];
                if (d <= r) {
                    switch (shape) {
                    case 0:
                    case 2:
                    case 3: chosen = levelAt(d) & 255; break;
                    case 1: chosen = A_TRANSPARENT; break;
                    default: chosen = B_TRANSPARENT; break;
                    }
                    continue;
                }
                switch (shape) {
                case 0: chosen = B_TRANSPARENT; break;
                case 1: chosen = levelAt(std::min(d - r, r)) & 255; break;
                case 2: chosen = B_OPAQUE; break;
                default: chosen = foldLevel(levelAt(d)); break;
                }
            }
            size_t offset = size_t(row) * size_t(width);
            palette.paintRow(index.data(), under ? under + offset : nullptr, bitmap_.pixels() + offset, width);
        }
    }
}

}  // namespace tarnwick
