#include "render/BitmapToRender.h"

#include "bitmap/BitmapOperator.h"
#include "platform/gl/GlContext.h"
#include "scene/StreamEnums.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tarnwick {

BitmapToRender::BitmapToRender() = default;

bool BitmapToRender::needsExecution() {
    auto* input = inputAs<BitmapOperator>(0);
    if (!input) return true;
    if (input->isDirty() || forceEvaluation) input->execute();
    return Operator::needsExecution();
}

void BitmapToRender::compute() {
    auto* input = inputAs<BitmapOperator>(0);
    if (!input) {
        texture_.reset();
        width_ = height_ = 0;
        return keepDirty();
    }
    if (!texture_) texture_ = GlContext::current().createTexture();
    upload(input->bitmapForReading());
}

// Bitmap row 0 is the top of the image, GL's first row the bottom of the
// texture, so rows go up in reverse order.
void BitmapToRender::upload(const Bitmap& bitmap) {
    width_ = bitmap.width();
    height_ = bitmap.height();
    const bool mipmapped = mipmaps.getValue() != 0;
    // Mipmaps add a third to the texture.
    const int64_t bitmapBytes = int64_t(bitmap.pixelCount()) * int64_t(sizeof(Pixel));
    const int64_t textureBytes = mipmapped ? bitmapBytes + bitmapBytes / 3 : bitmapBytes;
    MemoryBudget* budget = bitmap.budget();
    const bool reserved = uploadBytes_.reserve(budget, bitmapBytes + textureBytes, &bitmap);
    if (!reserved && budget->tellRefusals && !budget->told) {
        budget->told = true;
        std::fprintf(stderr,
                     "tarnwick: the show's bitmaps and their copies would hold more than %lld bytes; a %d x %d "
                     "bitmap is not uploaded\n",
                     static_cast<long long>(budget->limit()), width_, height_);
    }
    if (!reserved) width_ = height_ = 0;
    const bool empty = !reserved || bitmap.pixelCount() == 0;
    const int32_t width = empty ? 0 : width_;
    const int32_t height = empty ? 0 : height_;
    std::vector<Pixel> rows(empty ? 0 : size_t(bitmap.pixelCount()));
    for (int32_t row = 0; row < height; ++row) {
        const Pixel* source = bitmap.pixels() + size_t(row) * size_t(width);
        std::copy_n(source, width, rows.data() + size_t(height - 1 - row) * size_t(width));
    }

    const GlContext& context = GlContext::current();
    const GlFunctions& gl = context.gl;
    const GLint largest = context.limits.maxTextureSize;
    const bool fits = width <= largest && height <= largest;

    gl.BindTexture(GL_TEXTURE_2D, texture_.name());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter.getValue());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? minFilter.getValue() : magFilter.getValue());
    dropRejectedEnumErrors(gl);
    // GLU scales an image that is too large for the driver down until it
    // fits, so such a bitmap still shows, only coarser; level 0 at full size
    // would be refused.
    if (!empty && (mipmapped || !fits)) {
        gl.Build2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    }
    if (fits) {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      empty ? nullptr : rows.data());
    }
}

}  // namespace tarnwick
