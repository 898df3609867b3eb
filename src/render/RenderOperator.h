// RenderOperator: the base of every operator whose output lives on the GPU:
// a texture, a scene drawn into the bound frame buffer, or a switch of where
// the following clips draw.
#pragma once

#include "core/Operator.h"
#include "render/RenderTextureLease.h"
#include "scene/TextureSource.h"

#include <cstdint>
#include <string_view>

namespace tarnwick {

class RenderTexture;

// The attribute groups render operators save around their drawing: the GL
// 1.1 groups, current up to scissor. The show has always pushed this mask
// rather than GL_ALL_ATTRIB_BITS, which adds the multisample group.
inline constexpr uint32_t ALL_ATTRIB_BITS = 0xfffff;

// The GL enumerants that defaults of render parameters name; this header
// includes no GL, so their values are written out.
namespace glenum {
inline constexpr int32_t SRC_ALPHA = 0x0302;
inline constexpr int32_t ONE_MINUS_SRC_ALPHA = 0x0303;
inline constexpr int32_t LINEAR = 0x2601;
inline constexpr int32_t LINEAR_MIPMAP_LINEAR = 0x2703;
}  // namespace glenum

struct TextureSize {
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const TextureSize&, const TextureSize&) = default;
};

class RenderOperator : public Operator, public TextureSource {
public:
    static constexpr OperatorFamily FAMILY = OperatorFamily::Render;
    // Render operators do their work in render; without a compute of their
    // own, execute leaves them dirty.
    bool isRenderable() const override { return true; }

    // Draws or activates the output in the current frame buffer. The base
    // draws colorTexture as a full-screen quad blended over what is there.
    virtual void render();
    // Ends drawing into this operator's own target.
    virtual void finishRender() {}
    // GL texture names of the outputs; 0 when there is none.
    uint32_t colorTexture() override;
    virtual uint32_t depthTexture();
    virtual RenderTexture* renderTexture() { return renderTexture_.get(); }
    // The own size without an input, otherwise the first input's.
    virtual TextureSize outputSize();

protected:
    // Says on standard error, once for this operator, that the pool refused
    // owner a texture of size and what it does instead (consequence).
    void reportRefusedTexture(std::string_view owner, TextureSize size,
                              std::string_view consequence = "it draws nothing");

    RenderTextureLease renderTexture_;
    int32_t width_ = 0;
    int32_t height_ = 0;

private:
    bool reportedRefusal_ = false;
};

// Selects the matrix stack of mode (a GL enumerant), saves its top and loads
// the identity.
void pushIdentity(uint32_t mode);
// Restores the modelview, texture and projection matrices, in that order,
// leaving the projection stack selected.
void popMatrices();

// One GL_QUADS quad with the texture's corners (0,0) to (1,1) at the given
// edges, wound counter-clockwise from the bottom left.
void drawTexturedQuad(float left, float bottom, float right, float top);

}  // namespace tarnwick
