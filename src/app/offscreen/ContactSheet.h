// ContactSheet: frames of a show shrunk into one grid picture, each with its
// show time written under it, so a show can be judged at a glance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {

struct ContactSheetLayout {
    int32_t columns;
    int32_t rows;
    int32_t thumbWidth;
    int32_t thumbHeight;
    int32_t width;
    int32_t height;
};

class ContactSheet {
public:
    // Space between thumbnails and around them, and the label strip under each.
    static constexpr int32_t MARGIN = 8;
    static constexpr int32_t LABEL_HEIGHT = 20;
    static constexpr int32_t MAX_COLUMNS = 5;
    // Thumbnails are at most this wide; smaller frames keep their size.
    static constexpr int32_t MAX_THUMB_WIDTH = 256;
    static constexpr float LABEL_PIXEL_SIZE = 13.0f;
    static constexpr uint8_t BACKGROUND = 32;

    static ContactSheetLayout layout(size_t count, int32_t frameWidth, int32_t frameHeight);
    // "12.50 s".
    static std::string label(double seconds);

    ContactSheet(size_t count, int32_t frameWidth, int32_t frameHeight);

    // Shrinks frame (RGBA, top row first, the size given at construction)
    // into cell index, labelled with seconds.
    void place(size_t index, std::span<const uint8_t> frame, double seconds);

    const ContactSheetLayout& sheetLayout() const { return layout_; }
    // RGBA, top row first.
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // The top-left corner of cell index's thumbnail; its label lies under it.
    int32_t cellX(size_t index) const;
    int32_t cellY(size_t index) const;

private:
    int32_t frameWidth_;
    int32_t frameHeight_;
    ContactSheetLayout layout_;
    std::vector<uint8_t> pixels_;
};

}  // namespace tarnwick
