// BitmapToRender: turns the Bitmap of a CPU image operator into a GL texture
// that layers, scenes and effects can draw.
#pragma once

#include "core/FloatOperator.h"
#include "render/RenderOperator.h"

namespace tarnwick {

class Bitmap;

class BitmapToRender final : public RenderOperator {
    TARNWICK_OPERATOR(84, BitmapToRender, {"magFilter", FieldType::Int}, {"mipmaps", FieldType::Int},
                      {"minFilter", FieldType::Int})

    BitmapToRender();

    // Uploads the input's Bitmap while dirty; without a bitmap input the
    // texture is dropped and the size becomes 0 x 0.
    void execute() override;
    uint32_t colorTexture() override { return texture_; }
    // The size of the last upload, whatever the inputs.
    TextureSize outputSize() override { return {width_, height_}; }

    // GL filter enumerants, passed unchanged. minFilter applies only with
    // mipmaps; without them magFilter serves for both.
    IntOperator magFilter;
    IntOperator mipmaps;
    IntOperator minFilter;

private:
    void upload(const Bitmap& bitmap);

    uint32_t texture_ = 0;
};

}  // namespace tarnwick
