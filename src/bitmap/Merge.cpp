#include "bitmap/Merge.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace tarnwick {

namespace {

struct BlendSettings {
    std::array<uint8_t, 4> color1;
    std::array<uint8_t, 4> color2;
    bool clampResult;
};

uint8_t toByte(int32_t value, bool clampResult) {
    return clampResult ? uint8_t(std::clamp(value, 0, 255)) : uint8_t(value);
}

// The factor of operation 0 from the two alpha values an alpha mode hands
// it: the weight alpha and the upper alpha. It is the same for every channel
// of a pixel, so it is computed once per pixel, and only for operation 0.
template <int Operation>
uint32_t mixFactor(int32_t weight, int32_t upperAlpha) {
    if constexpr (Operation == 0) return weight == 0 ? 0 : uint32_t(upperAlpha) * 255u / uint32_t(weight);
    return 0;
}

// x is the lower value, y the upper one; channel 0..3 is red..alpha.
template <int Operation>
int32_t blend(int32_t x, int32_t y, int channel, uint32_t t, const BlendSettings& settings) {
    if constexpr (Operation == 0) {
        // Where the weight is below the upper alpha (modes 2 to 4) t exceeds
        // 255 and y * t * 255 no longer fits 32 bits; 64-bit products keep
        // the extrapolation exact instead of overflowing.
        return int32_t((255 - int64_t(t)) * x / 255 + int64_t(y) * t * 255 / 65025);
    } else if constexpr (Operation == 1) {
        return (x * y) >> 8;
    } else if constexpr (Operation == 2) {
        return 255 - (((255 - y) * (255 - x)) >> 8);
    } else if constexpr (Operation == 3) {
        return x < 128 ? (y * x) >> 7 : 255 - (((255 - y) * (255 - x)) >> 7);
    } else if constexpr (Operation == 4) {
        return y == 255 ? 255 : (x * 256) / (255 - y);
    } else if constexpr (Operation == 5) {
        return x + y;
    } else if constexpr (Operation == 6) {
        return x - y;
    } else if constexpr (Operation == 7) {
        return x & y;
    } else if constexpr (Operation == 8) {
        return x | y;
    } else if constexpr (Operation == 9) {
        return x ^ y;
    } else if constexpr (Operation == 10) {
        return y == 0 ? x : x % y;
    } else if constexpr (Operation == 11) {
        return std::min(x, y);
    } else if constexpr (Operation == 12) {
        return std::max(x, y);
    } else if constexpr (Operation == 13) {
        return std::abs(x - y);
    } else {
        return x > y ? settings.color1[size_t(channel)] : settings.color2[size_t(channel)];
    }
}

template <int Operation, int Mode>
Pixel combinePixel(Pixel lower, Pixel upper, const BlendSettings& settings) {
    auto op = [&](uint8_t x, uint8_t y, int channel, uint32_t t) {
        return blend<Operation>(x, y, channel, t, settings);
    };
    auto byte = [&](int32_t value) { return toByte(value, settings.clampResult); };
    int32_t lowerAlpha = lower.a;
    int32_t upperAlpha = upper.a;
    auto factor = [&](int32_t weight) { return mixFactor<Operation>(weight, upperAlpha); };
    // The alpha of the union of two coverages.
    int32_t coverAlpha = 255 - (((255 - lowerAlpha) * (255 - upperAlpha)) >> 8);

    if constexpr (Mode == 0 || Mode == 4) {
        int32_t alpha = Mode == 0 ? coverAlpha : lowerAlpha;
        uint32_t t = factor(alpha);
        auto mix = [&](uint8_t x, uint8_t y, int channel) {
            return byte(((upperAlpha * op(x, y, channel, t)) >> 8) + (((255 - upperAlpha) * x) >> 8));
        };
        return Pixel{mix(lower.r, upper.r, 0), mix(lower.g, upper.g, 1), mix(lower.b, upper.b, 2), uint8_t(alpha)};
    } else if constexpr (Mode == 1) {
        // This mode sets no weight of its own; operation 0 gets mode 0's.
        return Pixel{lower.r, lower.g, lower.b, byte(op(lower.a, upper.a, 3, factor(coverAlpha)))};
    } else if constexpr (Mode == 2) {
        // The alpha first, which then weighs the colours.
        uint8_t alpha = byte(op(lower.a, upper.a, 3, factor(coverAlpha)));
        uint32_t t = factor(alpha);
        return Pixel{byte(op(lower.r, upper.r, 0, t)), byte(op(lower.g, upper.g, 1, t)),
                     byte(op(lower.b, upper.b, 2, t)), alpha};
    } else if constexpr (Mode == 3 || Mode == 5) {
        int32_t alpha = Mode == 3 ? (lowerAlpha * upperAlpha) >> 8 : upperAlpha;
        uint32_t t = factor(alpha);
        return Pixel{byte(op(lower.r, upper.r, 0, t)), byte(op(lower.g, upper.g, 1, t)),
                     byte(op(lower.b, upper.b, 2, t)), uint8_t(alpha)};
    } else {
        // The upper layer's red channel masks the lower alpha.
        return Pixel{lower.r, lower.g, lower.b, uint8_t((lowerAlpha * upper.r) / 255)};
    }
}

struct LayerRect {
    Pixel* target;
    size_t targetStride;
    const Pixel* upper;
    size_t upperStride;
    int32_t width;
    int32_t height;
};

template <int Operation, int Mode>
void combineLayer(const LayerRect& rect, const BlendSettings& settings) {
    for (int32_t row = 0; row < rect.height; ++row) {
        Pixel* out = rect.target + size_t(row) * rect.targetStride;
        const Pixel* in = rect.upper + size_t(row) * rect.upperStride;
        for (int32_t column = 0; column < rect.width; ++column) {
            out[column] = combinePixel<Operation, Mode>(out[column], in[column], settings);
        }
    }
}

// One loop per operation and mode, so the per-pixel work has no dispatch.
using LayerFunction = void (*)(const LayerRect&, const BlendSettings&);

template <int Operation, int... Modes>
constexpr std::array<LayerFunction, sizeof...(Modes)> modeFunctions(std::integer_sequence<int, Modes...>) {
    return {&combineLayer<Operation, Modes>...};
}

template <int... Operations>
constexpr auto layerFunctions(std::integer_sequence<int, Operations...>) {
    return std::array{modeFunctions<Operations>(std::make_integer_sequence<int, Merge::ALPHA_MODE_COUNT>{})...};
}

constexpr auto LAYER_FUNCTIONS = layerFunctions(std::make_integer_sequence<int, Merge::BLEND_OPERATION_COUNT>{});

// Where a layer of layerSize, centred on size and moved by offset, overlaps
// along one axis.
struct Overlap {
    int32_t targetStart;
    int32_t layerStart;
    int32_t length;
};

Overlap overlapOf(int32_t size, int32_t layerSize, int32_t offset) {
    int64_t start = (int64_t(size) - layerSize) / 2 + offset;
    start = std::clamp<int64_t>(start, -int64_t(layerSize), int64_t(size) - 1);
    if (start < 0) return {0, int32_t(-start), int32_t(std::min<int64_t>(start + layerSize, size))};
    return {int32_t(start), 0, int32_t(size - layerSize < start ? size - start : layerSize)};
}

}  // namespace

Merge::Merge(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void Merge::compute() {
    if (!inputAs<BitmapOperator>(0)) {
        BitmapOperator::compute();
        return;
    }
    int32_t operation = blendOp.getValue();
    int32_t mode = alphaMode.getValue();
    Color first = color1.getValue();
    Color second = color2.getValue();
    BlendSettings settings{{first.r, first.g, first.b, first.a},
                           {second.r, second.g, second.b, second.a},
                           clamp.getValue() != 0};
    Int2 shift = offset.getValue();

    BitmapOperator* lowest = executedInput(0);
    adjustSize();
    // The copy of the lowest input, then one pass per layer over it.
    if (!chargeWork(inputs.size())) return;
    const Bitmap& base = lowest->bitmapForReading();
    if (lowest != this && base.pixelCount() == bitmap_.pixelCount()) {
        std::copy_n(base.pixels(), base.pixelCount(), bitmap_.pixels());
    }

    if (inputs.size() > 1) {
        if (operation >= 0 && operation < BLEND_OPERATION_COUNT) selectedOperation_ = operation;
        if (mode >= 0 && mode < ALPHA_MODE_COUNT) selectedMode_ = mode;
        LayerFunction combine = LAYER_FUNCTIONS[size_t(selectedOperation_)][size_t(selectedMode_)];
        for (int32_t i = 1; i < inputs.size(); ++i) {
            BitmapOperator* layer = executedInput(i);
            if (!layer || layer == this) continue;
            const Bitmap& upper = layer->bitmapForReading();
            if (upper.pixelCount() == 0 || bitmap_.pixelCount() == 0) continue;
            Overlap across = overlapOf(bitmap_.width(), upper.width(), shift.x);
            Overlap down = overlapOf(bitmap_.height(), upper.height(), shift.y);
            if (across.length <= 0 || down.length <= 0) continue;
            combine(LayerRect{&bitmap_.at(across.targetStart, down.targetStart), size_t(bitmap_.width()),
                              &upper.at(across.layerStart, down.layerStart), size_t(upper.width()),
                              across.length, down.length},
                    settings);
        }
    }
}

}  // namespace tarnwick
