// BitmapToRender: turns the Bitmap of a CPU image operator into a GL texture
// that layers, scenes and effects can draw.
#pragma once

#include "bitmap/BudgetedBytes.h"
#include "core/FloatOperator.h"
#include "platform/gl/GlObject.h"
#include "render/RenderOperator.h"

namespace tarnwick {

class Bitmap;

class BitmapToRender final : public RenderOperator {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                                \
    /* GL filter enumerants, passed unchanged. minFilter applies only with */                                      \
    /* mipmaps; without them magFilter serves for both. */                                                         \
    PARAM(magFilter, Int,                                                                                          \
        "GL magnification filter (without mipmaps, minification too).||9728 nearest, 9729 linear", glenum::LINEAR) \
    PARAM(mipmaps, Int, "Non-zero builds mipmaps.||0 or 1")                                                        \
    PARAM(minFilter, Int,                                                                                          \
        "GL minification filter, used with mipmaps.||9728, 9729, 9984 to 9987", glenum::LINEAR_MIPMAP_LINEAR)
    TARNWICK_OPERATOR(84, BitmapToRender, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Bitmap, 1, "Picture to upload as a texture."})
#undef TARNWICK_FIELDS

    BitmapToRender();

    uint32_t colorTexture() override { return texture_.name(); }
    // The size of the last upload, whatever the inputs.
    TextureSize outputSize() override { return {width_, height_}; }

private:
    // Brings the input's Bitmap up to date on every execute, clean or not;
    // computes while dirty or forced, and at once without a bitmap input.
    bool needsExecution() override;
    // Uploads the input's Bitmap; without a bitmap input the texture is
    // dropped, the size becomes 0 x 0 and the operator stays dirty.
    void compute() override;
    void upload(const Bitmap& bitmap);

    // Made at the first upload: shows are also built where nothing draws
    // (the compiler), and then hold none.
    GlTexture texture_;
    // The upload's flipped copy and the texture the driver keeps, reserved
    // from the bitmap's budget: a bitmap the budget holds would otherwise be
    // copied beyond it.
    BudgetedBytes uploadBytes_;
};

}  // namespace tarnwick
