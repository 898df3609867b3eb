#include "bitmap/Text.h"

#include "core/StreamReader.h"
#include "platform/fonts/TextRasterizer.h"

#include <algorithm>
#include <limits>

namespace tarnwick {

namespace {

// A zero-terminated byte string; the cursor moves past the terminator. A
// string that runs to the end of the stream is a damaged stream.
std::string readRawString(StreamReader& stream, const char* what) {
    if (stream.failed()) return {};
    auto rest = stream.bytes().subspan(stream.offset());
    auto terminator = std::find(rest.begin(), rest.end(), uint8_t(0));
    if (terminator == rest.end()) {
        stream.fail(std::string(what) + " has no terminating zero before the end of the stream");
        return {};
    }
    auto length = size_t(terminator - rest.begin());
    auto bytes = stream.readBytes(length + 1, what);
    return std::string(reinterpret_cast<const char*>(bytes.data()), length);
}

int32_t layoutOrigin(int32_t position, int32_t size) {
    int64_t pixels = int64_t(position) * size / 256;
    return int32_t(std::clamp<int64_t>(pixels, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

}  // namespace

Text::Text(int32_t width, int32_t height) : BitmapOperator(width, height) {}

void Text::load(StreamReader& stream) {
    position.load(stream);
    color.load(stream);
    size.load(stream);
    fontFamily = readRawString(stream, "the font family name");
    style.load(stream);
    hint.load(stream);
    text = readRawString(stream, "the text");
}

float Text::emPointsFor(int32_t height) { return float(int64_t(size.getValue()) * height) / 256.0f; }

int64_t Text::textWork() {
    // Every glyph costs its loading and layout, and then its square of
    // pixels (no more than the bitmap holds); the bitmap itself is cleared
    // and blended once.
    constexpr int64_t GLYPH_COST = 64;
    const int64_t count = bitmap_.pixelCount();
    const double pixelSize = double(emPointsFor(bitmap_.height())) * 96.0 / 72.0;
    const auto glyphArea = int64_t(std::min(pixelSize * pixelSize, double(count)));
    return 2 * count + int64_t(text.size()) * (GLYPH_COST + glyphArea);
}

void Text::compute() {
    BitmapOperator* background = executedInput(0);
    adjustSize();
    if (!chargeOperations(textWork())) return;
    Pixel* pixels = bitmap_.pixels();
    int32_t count = bitmap_.pixelCount();
    if (background && background != this && background->bitmapForReading().pixelCount() == count) {
        std::copy_n(background->bitmapForReading().pixels(), count, pixels);
    } else {
        std::fill_n(pixels, count, Pixel{0, 0, 0, 0});
    }

    Int2 origin = position.getValue();
    Color ink = color.getValue();
    int32_t width = bitmap_.width();
    int32_t height = bitmap_.height();
    float emPoints = emPointsFor(height);
    int32_t styleBits = style.getValue();
    int64_t renderingHint = int64_t(hint.getValue()) + 1;

    TextRequest request;
    request.family = fontFamily;
    request.style = styleBits;
    // Points at 96 dots per inch.
    request.pixelSize = float(double(emPoints) * 96.0 / 72.0);
    request.antiAliased = renderingHint != 1 && renderingHint != 2;
    request.gridFit = renderingHint == 1 || renderingHint == 3 || renderingHint == 5;
    request.text = text;
    TextCanvas canvas{width, height, layoutOrigin(origin.x, width), layoutOrigin(origin.y, height)};
    std::vector<uint8_t> coverage = rasterizeText(request, canvas);

    if (coverage.size() == size_t(count)) {
        for (int32_t i = 0; i < count; ++i) {
            if (coverage[size_t(i)] == 0) continue;
            auto alpha = uint8_t((uint32_t(ink.a) * coverage[size_t(i)] + 127) / 255);
            // An invisible edge pixel would still raise a transparent
            // background's alpha to 1 under the compositing rule.
            if (alpha == 0) continue;
            pixels[i] = blendOver(Pixel{ink.r, ink.g, ink.b, alpha}, pixels[i]);
        }
    }
}

}  // namespace tarnwick
