#include "bitmap/GeometricFilters.h"

#include "base/MathUtil.h"
#include "bitmap/Bilinear.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnwick {

namespace {

// Wraps with the AND rule when asked to, else clamps into 0 .. size - 1.
int64_t placeInside(int64_t position, int32_t size, bool wrapAround) {
    return wrapAround ? position & (size - 1) : std::clamp<int64_t>(position, 0, size - 1);
}

// The float 0.1 as a double: the slope factor of the height-field mode.
constexpr double SLOPE_FACTOR = double(0.1f);

// Truncates to an integer and keeps the low 32 bits, the wrap-around a
// 32-bit conversion has; values beyond 64 bits (or not finite) give the
// integer x86 answers for an invalid conversion.
uint32_t wrappedFixed(float value) {
    if (!(std::fabs(value) < 9.2e18f)) return 0x80000000u;
    return uint32_t(int64_t(value));
}

}  // namespace

Displace::Displace(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void Displace::compute() {
    BitmapOperator* sourceInput = executedInput(0);
    BitmapOperator* mapInput = executedInput(1);
    if (!sourceInput || !mapInput || sourceInput == this || mapInput == this) {
        BitmapOperator::compute();
        return;
    }
    Int2 shift = amount.getValue();
    bool slopeMode = gradientMode.getValue() != 0;
    bool wrapAround = wrap.getValue() == 1;
    adjustSize();
    if (!chargeWork(1)) return;
    const Bitmap& source = sourceInput->bitmapForReading();
    const Bitmap& map = mapInput->bitmapForReading();
    if (map.size() != source.size() || source.size() != bitmap_.size()) {
        std::fill_n(bitmap_.pixels(), bitmap_.pixelCount(), Pixel{});
        return;
    }
    int32_t width = bitmap_.width();
    int32_t height = bitmap_.height();
    if (bitmap_.pixelCount() == 0) {
        return;
    }

    // The neighbours of a column do not change from row to row, and a slope
    // is one of 511 differences of two bytes, so its scaled offsets are
    // computed once per value (across as the double that is subtracted from
    // the column, down already truncated).
    std::vector<int32_t> leftOf;
    std::vector<int32_t> rightOf;
    std::vector<double> offsetAcross;
    std::vector<int64_t> offsetDown;
    if (slopeMode) {
        for (int32_t j = 0; j < width; ++j) {
            leftOf.push_back(int32_t(placeInside(int64_t(j) - 1, width, wrapAround)));
            rightOf.push_back(int32_t(placeInside(int64_t(j) + 1, width, wrapAround)));
        }
        for (int32_t slope = -255; slope <= 255; ++slope) {
            offsetAcross.push_back(double(float(int64_t(shift.x) * slope)) * SLOPE_FACTOR);
            offsetDown.push_back(int64_t(double(float(int64_t(shift.y) * slope)) * SLOPE_FACTOR));
        }
    }
    for (int32_t i = 0; i < height; ++i) {
        Pixel* out = &bitmap_.at(0, i);
        const Pixel* mapRow = &map.at(0, i);
        const Pixel* mapAbove = &map.at(0, int32_t(placeInside(int64_t(i) - 1, height, wrapAround)));
        const Pixel* mapBelow = &map.at(0, int32_t(placeInside(int64_t(i) + 1, height, wrapAround)));
        for (int32_t j = 0; j < width; ++j) {
            int64_t sx;
            int64_t sy;
            if (!slopeMode) {
                // Arithmetic shifts: offsets round toward minus infinity.
                sx = j + ((int64_t(shift.x) * (mapRow[j].r - 128)) >> 7);
                sy = i + ((int64_t(shift.y) * (mapRow[j].g - 128)) >> 7);
            } else {
                int32_t slopeX = mapRow[leftOf[size_t(j)]].r - mapRow[rightOf[size_t(j)]].r;
                int32_t slopeY = mapAbove[j].r - mapBelow[j].r;
                // Conversions to integer truncate toward zero.
                sx = int64_t(double(j) - offsetAcross[size_t(slopeX + 255)]);
                sy = i - offsetDown[size_t(slopeY + 255)];
            }
            out[j] = source.at(int32_t(placeInside(sx, width, wrapAround)),
                               int32_t(placeInside(sy, height, wrapAround)));
        }
    }
}

PolarCoords::PolarCoords(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void PolarCoords::compute() {
    BitmapOperator* input = executedInput(0);
    if (!input || input == this) {
        BitmapOperator::compute();
        return;
    }
    adjustSize();
    if (!chargeWork(1)) return;
    const Bitmap& source = input->bitmapForReading();
    int32_t width = bitmap_.width();
    int32_t height = bitmap_.height();
    if (bitmap_.pixelCount() == 0 || source.size() != bitmap_.size()) {
        return;
    }

    // The angles use PI = 3.1415 throughout, while atan itself is exact.
    constexpr float TWO_PI = 2.0f * PI;
    constexpr float HALF_PI = PI / 2.0f;
    constexpr float THREE_HALVES_PI = 3.0f * PI / 2.0f;
    int32_t halfWidth = width / 2;
    int32_t halfHeight = height / 2;
    auto rim = float(halfHeight);
    auto sample = [&](double angle, float r) {
        auto u = int64_t(angle * 0.5 / double(PI) * double(width));
        auto v = int64_t(r * 2.0f);
        return source.at(int32_t(u & (width - 1)), int32_t(v & (height - 1)));
    };

    // The radius depends on dx^2 and dy^2 only, and the angle on atan of
    // dx / dy, which is odd (as is the division under a sign change), so the
    // pixels at (+-dx, +-dy) share one square root and one atan.
    int32_t widestDx = std::max(halfWidth, width - 1 - halfWidth);
    std::vector<float> radius(size_t(widestDx) + 1);
    std::vector<double> slope(size_t(widestDx) + 1);
    auto fillRow = [&](int64_t dy) {
        int64_t i = halfHeight - dy;
        if (i < 0 || i >= height) return;
        Pixel* out = &bitmap_.at(0, int32_t(i));
        for (int32_t j = 0; j < width; ++j) {
            int64_t dx = j - int64_t(halfWidth);
            auto dxAbs = size_t(dx < 0 ? -dx : dx);
            float r = radius[dxAbs];
            if (r > rim) {
                out[j] = Pixel{0, 0, 0, 0};
                continue;
            }
            double angle;
            if (dy >= 1) {
                // -atan(dx / dy) for dx <= 0, 2 pi - atan(dx / dy) otherwise.
                angle = dx <= 0 ? slope[dxAbs] : double(TWO_PI) - slope[dxAbs];
            } else if (dy < 0) {
                // pi - atan(dx / dy).
                angle = dx < 0 ? double(PI) - slope[dxAbs] : double(PI) + slope[dxAbs];
            } else {
                angle = dx < 0 ? double(HALF_PI) : dx > 0 ? double(THREE_HALVES_PI) : 0.0;
            }
            out[j] = sample(angle, r);
        }
    };
    for (int64_t dyAbs = 0; halfHeight - dyAbs >= 0 || halfHeight + dyAbs < height; ++dyAbs) {
        for (int64_t dxAbs = 0; dxAbs <= widestDx; ++dxAbs) {
            float r = std::sqrt(float(dxAbs * dxAbs + dyAbs * dyAbs));
            radius[size_t(dxAbs)] = r;
            if (dyAbs > 0 && r <= rim) slope[size_t(dxAbs)] = std::atan(double(dxAbs) / double(dyAbs));
        }
        fillRow(dyAbs);
        if (dyAbs > 0) fillRow(-dyAbs);
    }
}

Transform2D::Transform2D(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void Transform2D::compute() {
    BitmapOperator* input = executedInput(0);
    if (!input || input == this) {
        BitmapOperator::compute();
        return;
    }
    Int2 move = translate.getValue();
    int32_t turn = rotation.getValue();
    Int2 scale = zoom.getValue();
    Int2 fixedPoint = pivot.getValue();
    adjustSize();
    if (!chargeWork(1)) return;
    const Bitmap& source = input->bitmapForReading();
    int32_t width = bitmap_.width();
    int32_t height = bitmap_.height();
    if (bitmap_.pixelCount() == 0 || source.pixelCount() == 0) {
        return;
    }
    int32_t sourceWidth = source.width();
    int32_t sourceHeight = source.height();

    // 255 steps per turn.
    float angle = float(int64_t(turn) * 2) * PI / 255.0f;
    auto c = float(std::cos(double(angle)));
    auto s = float(std::sin(double(angle)));
    auto step = [](int32_t z) { return float(std::pow(2.0, double((1.0f - float(z) / 512.0f) * 10.0f - 5.0f))); };
    float stepX = step(scale.x);
    float stepY = step(scale.y);
    auto pixels = [](int32_t value, int32_t size) { return int32_t(int64_t(value) * size / 256); };
    int32_t px = pixels(fixedPoint.x, width);
    int32_t py = pixels(fixedPoint.y, height);
    uint32_t originX = (uint32_t(pixels(move.x, width)) + uint32_t(px)) * 65536u;
    uint32_t originY = (uint32_t(pixels(move.y, height)) + uint32_t(py)) * 65536u;
    uint32_t wrapX = uint32_t(sourceWidth) * 65536u;
    uint32_t wrapY = uint32_t(sourceHeight) * 65536u;
    uint32_t maskX = uint32_t(sourceWidth - 1);
    uint32_t maskY = uint32_t(sourceHeight - 1);

    // The products of the column with cos and sin do not change along a
    // column; the per-pixel float arithmetic is otherwise the plain formula.
    std::vector<float> columnCos(static_cast<size_t>(width));
    std::vector<float> columnSin(static_cast<size_t>(width));
    for (int32_t x = 0; x < width; ++x) {
        auto column = float(int64_t(x) - px);
        columnCos[size_t(x)] = column * c;
        columnSin[size_t(x)] = column * s;
    }
    for (int32_t y = 0; y < height; ++y) {
        auto row = float(int64_t(y) - py);
        float rowSin = row * s;
        float rowCos = row * c;
        Pixel* out = &bitmap_.at(0, y);
        for (int32_t x = 0; x < width; ++x) {
            float rotatedX = columnCos[size_t(x)] - rowSin;
            float rotatedY = columnSin[size_t(x)] + rowCos;
            auto fx = int32_t(originX + wrappedFixed(rotatedX * stepX * 65536.0f));
            auto fy = int32_t(originY + wrappedFixed(rotatedY * stepY * 65536.0f));
            if (fx < 0) fx = int32_t(uint32_t(fx) + wrapX);
            if (fy < 0) fy = int32_t(uint32_t(fy) + wrapY);
            uint32_t ix = uint32_t(fx >> 16) & maskX;
            uint32_t iy = uint32_t(fy >> 16) & maskY;
            // No blending across the wrap seam.
            uint32_t wx = ix == maskX ? 0 : uint32_t(fx) & 0xffff;
            uint32_t wy = iy == maskY ? 0 : uint32_t(fy) & 0xffff;
            uint32_t nextX = (ix + 1) & maskX;
            uint32_t nextY = (iy + 1) & maskY;
            const Pixel* top = source.pixels() + size_t(iy) * size_t(sourceWidth);
            const Pixel* bottom = source.pixels() + size_t(nextY) * size_t(sourceWidth);
            out[x] = bilinear(top[ix], top[nextX], bottom[ix], bottom[nextX], wx, wy);
        }
    }
}

}  // namespace tarnwick
