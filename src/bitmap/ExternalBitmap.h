// ExternalBitmap: an image stored as a whole PNG file inside the project
// stream, decoded once when the stream is loaded.
#pragma once

#include "bitmap/BitmapOperator.h"

namespace tarnwick {

class ExternalBitmap final : public BitmapOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW) \
    RAW(image, RawPng, "The picture, a whole PNG file kept in the stream.|PNG")
    TARNWICK_OPERATOR(24, ExternalBitmap, TARNWICK_FIELDS)
    TARNWICK_INPUTS()
#undef TARNWICK_FIELDS

    // Opaque red until a PNG is decoded, so a missing image stands out.
    explicit ExternalBitmap(int32_t width = defaultBitmapSize.width, int32_t height = defaultBitmapSize.height);

    // Decodes the PNG at the cursor and moves the cursor just past its IEND
    // chunk. 8-bit RGB and RGBA images replace the bitmap; other formats
    // leave it as it was. A PNG that does not decode fails the stream at the
    // PNG's first byte, since nothing after it could be found.
    void load(StreamReader& stream) override;

private:
    // The decoded image is the result; there is nothing to compute.
    void compute() override {}
    // Skips the size adjustment: the size is the image's own.
    void propagate(uint64_t walk) override { Operator::propagate(walk); }
};

}  // namespace tarnwick
