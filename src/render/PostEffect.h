// PostEffect: the base of the render operators that draw their inputs'
// pictures through a full-screen pass into a pooled texture of their own.
#pragma once

#include "render/RenderOperator.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace tarnwick {

// The attribute groups an effect pass saves: texture, colour buffer,
// transform, depth buffer and lighting, and the viewport, which binding the
// target changes and re-binding a current target on the screen does not set.
inline constexpr uint32_t EFFECT_ATTRIB_BITS = 0x45940;

class ShaderProgram;

class PostEffect : public RenderOperator {
public:
    // The output's size; none while the effect outputs nothing, so a layer
    // over it draws nothing.
    TextureSize outputSize() override;

    // Draws the output anew from the inputs, or drops it when they hold no
    // picture or the effect cannot run.
    virtual void applyEffect() = 0;

protected:
    // owner names the effect's class in what it reports.
    PostEffect(std::string_view owner, int32_t inputCount) : owner_(owner), inputCount_(inputCount) {}

    // On every execute, clean or not: with exactly the effect's number of
    // inputs, executes them all (dirty or not) and runs the effect. Otherwise
    // the last output stays.
    bool needsExecution() override { return true; }
    void compute() override;

    // The output texture at this size: kept when it has it, otherwise
    // exchanged for one from the pool. Null, holding nothing, when no
    // texture of that size can exist or the pool refuses one (which is
    // reported once).
    RenderTexture* takeOutput(TextureSize size);
    void releaseOutput();
    // The pass of the effects that draw input 0 through one program at its
    // own size; setUniforms runs with the program in use and the picture on
    // unit 0. Outputs nothing without a picture or a working program.
    void shadeInput(ShaderProgram& program, const std::function<void()>& setUniforms);

    std::string_view owner_;

private:
    int32_t inputCount_;
};

// Input i as a render operator with a picture (a colour texture and an
// area); null otherwise.
RenderOperator* pictureInput(const Operator& effect, int32_t i);

// Inside a pass: blending off, texture on unit 0, program in use with its
// sampler `inputTexture` on unit 0.
void shadeTexture(const ShaderProgram& program, uint32_t texture);

// For a pass that reads a picture of the target's own size texel for texel:
// every read falls on a texel centre, where a nearest read gives what a
// filtered one gives, at a fraction of its cost on a software rasteriser.
// While the object lives, the texture magnifies with nearest filtering.
class TexelForTexel {
public:
    explicit TexelForTexel(uint32_t texture);
    ~TexelForTexel();
    TexelForTexel(const TexelForTexel&) = delete;
    TexelForTexel& operator=(const TexelForTexel&) = delete;

private:
    // Sets the texture's magnification filter, leaving unit 0 and the active
    // unit as they were; returns the filter it had.
    int32_t setMagnification(int32_t filter);

    uint32_t texture_;
    int32_t magnification_;
};

// One full-screen pass into target: saves attributes, binds it, makes unit 0
// active and runs bindInputs (textures, program, uniforms, any state of its
// own), clears colour and depth, turns lighting off and draws the quad from
// (-1, -1) to (1, 1) with identity matrices; then unbinds the program and the
// textures of units 2 to 0, restores everything and resolves target, which
// re-binds the current target.
void drawEffectPass(RenderTexture& target, uint32_t attributes, const std::function<void()>& bindInputs);

}  // namespace tarnwick
