// IconTool: the program's icon at one size, made from the show's emblem (the
// picture its credits carry), so the desktop shows the same mark the show
// does and the emblem stays one file.
// Usage: IconTool EMBLEM.png SIZE OUTPUT.png
//
// Each icon pixel is the average of the emblem's area it covers, weighted by
// how much of each emblem pixel falls inside, over premultiplied colour: the
// transparent corners add nothing and leave no dark fringe at the edge.
#include "base/FileBytes.h"
#include "platform/images/PngCodec.h"
#include "platform/images/PngWriter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Weight {
    size_t source;
    double share;
};

// For each of size target cells, the source cells of length count that it
// covers and how much of each.
std::vector<std::vector<Weight>> coverage(size_t count, size_t size) {
    std::vector<std::vector<Weight>> cells(size);
    const double step = double(count) / double(size);
    for (size_t i = 0; i < size; ++i) {
        const double begin = double(i) * step, end = begin + step;
        for (auto s = size_t(begin); s < count && double(s) < end; ++s) {
            const double overlap = std::min(end, double(s + 1)) - std::max(begin, double(s));
            if (overlap > 0) cells[i].push_back({s, overlap / step});
        }
    }
    return cells;
}

std::vector<uint8_t> resized(const tarnwick::DecodedPng& image, size_t size) {
    const auto columns = coverage(image.width, size);
    const auto rows = coverage(image.height, size);
    std::vector<uint8_t> out(size * size * 4);
    for (size_t y = 0; y < size; ++y) {
        for (size_t x = 0; x < size; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (const Weight& row : rows[y]) {
                for (const Weight& column : columns[x]) {
                    const uint8_t* pixel = &image.pixels[(row.source * image.width + column.source) * 4];
                    const double weight = row.share * column.share;
                    const double alpha = pixel[3] / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += weight * alpha * pixel[c];
                    sum[3] += weight * pixel[3];
                }
            }
            uint8_t* target = &out[(y * size + x) * 4];
            const double alpha = sum[3] / 255.0;
            for (int c = 0; c < 3; ++c) target[c] = uint8_t(std::clamp(alpha > 0 ? sum[c] / alpha : 0.0, 0.0, 255.0) + 0.5);
            target[3] = uint8_t(std::clamp(sum[3], 0.0, 255.0) + 0.5);
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int size = 0;
    if (argc == 4) {
        std::string_view text = argv[2];
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
        if (error != std::errc() || end != text.data() + text.size()) size = 0;
    }
    if (size < 1 || size > 1024) {
        std::fprintf(stderr, "usage: %s EMBLEM.png SIZE OUTPUT.png (SIZE 1 to 1024)\n", argv[0]);
        return 2;
    }
    auto bytes = tarnwick::readFileBytes(argv[1]);
    if (!bytes) {
        std::fprintf(stderr, "%s: %s\n", argv[1], tarnwick::describe(bytes.error()).c_str());
        return 1;
    }
    auto image = tarnwick::decodePng(*bytes, tarnwick::PngPixels::ExpandedToRgba, tarnwick::PNG_PIXEL_BUDGET);
    if (!image) {
        std::fprintf(stderr, "%s: %s\n", argv[1], tarnwick::describe(image.error()).c_str());
        return 1;
    }
    if (image->width == 0 || image->height == 0) {
        std::fprintf(stderr, "%s: the emblem has no pixels\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> icon = resized(*image, size_t(size));
    if (auto written = tarnwick::writePng(argv[3], size, size, icon); !written) {
        std::fprintf(stderr, "%s\n", tarnwick::describe(written.error()).c_str());
        return 1;
    }
    return 0;
}
