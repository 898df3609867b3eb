/*
 * Lays frames out in a grid of up to five columns, each cell a thumbnail at most 256 wide with a
 * label strip under it, in an opaque RGBA buffer of background grey. place box-filters one frame
 * into its cell and blends its time label in. cellX and cellY turn an index into the cell's corner
 * from the layout computed once at construction.
 */
#include "app/offscreen/ContactSheet.h"

#include "platform/fonts/TextRasterizer.h"

#include <algorithm>
#include <cstdio>

namespace tarnwick {

namespace {

constexpr const char* LABEL_FONT = "DejaVu Sans";
// Where the label's text starts inside its strip.
constexpr int32_t LABEL_INSET_X = 2;
constexpr int32_t LABEL_INSET_Y = 3;

}  // namespace

ContactSheetLayout ContactSheet::layout(size_t count, int32_t frameWidth, int32_t frameHeight) {
    ContactSheetLayout sheet{};
    // For 7 frames this gives 5 columns and 2 rows; a count of 0 still gets one cell.
    sheet.columns = int32_t(std::clamp<size_t>(count, 1, MAX_COLUMNS));
    sheet.rows = int32_t((std::max<size_t>(count, 1) + size_t(sheet.columns) - 1) / size_t(sheet.columns));
    sheet.thumbWidth = std::min(frameWidth, MAX_THUMB_WIDTH);
    // Height keeps the frame's aspect: a 1920 x 1080 frame gives a 256 x 144 thumbnail.
    sheet.thumbHeight = std::max(1, int32_t(int64_t(frameHeight) * sheet.thumbWidth / frameWidth));
    // Five 256-wide cells give 8 + 5 × 264 = 1328 pixels.
    sheet.width = MARGIN + sheet.columns * (sheet.thumbWidth + MARGIN);
    sheet.height = MARGIN + sheet.rows * (sheet.thumbHeight + LABEL_HEIGHT + MARGIN);
    return sheet;
}

std::string ContactSheet::label(double seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

ContactSheet::ContactSheet(size_t count, int32_t frameWidth, int32_t frameHeight)
    : frameWidth_(frameWidth), frameHeight_(frameHeight), layout_(layout(count, frameWidth, frameHeight)),
      pixels_(size_t(layout_.width) * size_t(layout_.height) * 4, BACKGROUND) {
    // The constructor fills every byte with the background value, so every fourth byte, the alpha,
    // is set back to opaque.
    for (size_t alpha = 3; alpha < pixels_.size(); alpha += 4) pixels_[alpha] = 255;
}

int32_t ContactSheet::cellX(size_t index) const {
    return MARGIN + int32_t(index % size_t(layout_.columns)) * (layout_.thumbWidth + MARGIN);
}

int32_t ContactSheet::cellY(size_t index) const {
    return MARGIN + int32_t(index / size_t(layout_.columns)) * (layout_.thumbHeight + LABEL_HEIGHT + MARGIN);
}

void ContactSheet::place(size_t index, std::span<const uint8_t> frame, double seconds) {
    const int32_t left = cellX(index);
    const int32_t top = cellY(index);
    const size_t sheetRow = size_t(layout_.width) * 4;
    // Each thumbnail pixel is the mean of the frame pixels it covers.
    for (int32_t y = 0; y < layout_.thumbHeight; ++y) {
        // Shrinking 1080 rows to 144, thumbnail row 1 averages frame rows 7 to 14; the max keeps
        // each span at least one row tall.
        const int32_t y0 = int32_t(int64_t(y) * frameHeight_ / layout_.thumbHeight);
        const int32_t y1 = std::max(y0 + 1, int32_t(int64_t(y + 1) * frameHeight_ / layout_.thumbHeight));
        for (int32_t x = 0; x < layout_.thumbWidth; ++x) {
            const int32_t x0 = int32_t(int64_t(x) * frameWidth_ / layout_.thumbWidth);
            const int32_t x1 = std::max(x0 + 1, int32_t(int64_t(x + 1) * frameWidth_ / layout_.thumbWidth));
            uint32_t sum[4] = {};
            for (int32_t sy = y0; sy < y1; ++sy) {
                const uint8_t* source = frame.data() + (size_t(sy) * size_t(frameWidth_) + size_t(x0)) * 4;
                for (int32_t sx = x0; sx < x1; ++sx, source += 4) {
                    for (int c = 0; c < 4; ++c) sum[c] += source[c];
                }
            }
            const uint32_t area = uint32_t((y1 - y0) * (x1 - x0));
            uint8_t* target = pixels_.data() + size_t(top + y) * sheetRow + size_t(left + x) * 4;
            // Adding half the area rounds the mean to the nearest value instead of down.
            for (int c = 0; c < 4; ++c) target[c] = uint8_t((sum[c] + area / 2) / area);
        }
    }
    std::string text = label(seconds);
    // The label is rasterized as a coverage mask the size of the strip, with the text inset 2 and
    // 3 pixels.
    TextRequest request{LABEL_FONT, 0, LABEL_PIXEL_SIZE, true, false, text};
    std::vector<uint8_t> coverage =
        rasterizeText(request, {layout_.thumbWidth, LABEL_HEIGHT, LABEL_INSET_X, LABEL_INSET_Y});
    const int32_t labelTop = top + layout_.thumbHeight;
    for (int32_t y = 0; y < LABEL_HEIGHT; ++y) {
        for (int32_t x = 0; x < layout_.thumbWidth; ++x) {
            const uint32_t ink = coverage[size_t(y) * size_t(layout_.thumbWidth) + size_t(x)];
            uint8_t* target = pixels_.data() + size_t(labelTop + y) * sheetRow + size_t(left + x) * 4;
            // Coverage blends from the background grey toward white: ink 255 gives 255, ink 0
            // leaves 32, and alpha stays opaque.
            for (int c = 0; c < 3; ++c) target[c] = uint8_t((BACKGROUND * (255 - ink) + 255 * ink + 127) / 255);
        }
    }
}

}  // namespace tarnwick
