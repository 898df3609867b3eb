// The post effects of one pass over one input: ChannelMixer (a colour
// matrix), fxContrast (per-channel scale and offset) and fxResize (a copy at
// another size).
#pragma once

#include "core/FloatOperator.h"
#include "core/VectorParameters.h"
#include "render/PostEffect.h"
#include "platform/gl/ShaderProgram.h"

namespace tarnwick {

// Output channel c = dot(input colour, mulC) + add.c, alpha included. The
// defaults pass the picture through unchanged.
class ChannelMixer final : public PostEffect {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                                        \
    PARAM(mulR, Vector4Float, "Weights of input red, green, blue, alpha in the output red.", 1, 0, 0, 0)   \
    PARAM(mulG, Vector4Float, "Weights of input red, green, blue, alpha in the output green.", 0, 1, 0, 0) \
    PARAM(mulB, Vector4Float, "Weights of input red, green, blue, alpha in the output blue.", 0, 0, 1, 0)  \
    PARAM(mulA, Vector4Float, "Weights of input red, green, blue, alpha in the output alpha.", 0, 0, 0, 1) \
    PARAM(add, Vector4Float, "Added to output red, green, blue, alpha.")
    TARNWICK_OPERATOR(85, ChannelMixer, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Render, 1, "Picture to mix."})
#undef TARNWICK_FIELDS

    ChannelMixer();
    void applyEffect() override;

private:
    ShaderProgram program_;
};

// Output = input x factor + offset, channel by channel, alpha included.
class fxContrast final : public PostEffect {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                                \
    PARAM(factor, Vector4Float, "Multiplies red, green, blue, alpha.", 1, 1, 1, 1) \
    PARAM(offset, Vector4Float, "Added to red, green, blue, alpha after the factor.")
    TARNWICK_OPERATOR(89, fxContrast, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Render, 1, "Picture to adjust."})
#undef TARNWICK_FIELDS

    fxContrast();
    void applyEffect() override;

private:
    ShaderProgram program_;
};

// Copies the input into a texture of width x height; the input's own filter
// does the resampling. Outputs nothing for a size that is not positive or
// beyond what the driver allows.
class fxResize final : public PostEffect {
public:
#define TARNWICK_FIELDS(PARAM, RAW)                                        \
    PARAM(width, Int, "Width of the copy.|pixels|1 or more", DEFAULT_SIZE) \
    PARAM(height, Int, "Height of the copy.|pixels|1 or more", DEFAULT_SIZE)
    TARNWICK_OPERATOR(106, fxResize, TARNWICK_FIELDS)
    TARNWICK_INPUTS({OperatorFamily::Render, 1, "Picture to copy."})
#undef TARNWICK_FIELDS

    static constexpr int32_t DEFAULT_SIZE = 256;

    fxResize();
    void applyEffect() override;
};

}  // namespace tarnwick
