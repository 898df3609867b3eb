// GlObject: the owner of one OpenGL object name (a texture, frame buffer,
// render buffer, program, buffer or display list), made by the GlContext
// that the object belongs to and deleted through it when the owner goes.
#pragma once

#include "platform/gl/GlFunctions.h"

#include <cstdint>
#include <utility>

namespace tarnwick {

class GlContext;

enum class GlObjectKind : uint8_t { Texture, Framebuffer, Renderbuffer, Program, Buffer, DisplayList };
inline constexpr int32_t GL_OBJECT_KIND_COUNT = 6;

namespace detail {
// Deletes name through context and takes it off the context's count.
void deleteGlObject(GlContext& context, GlObjectKind kind, GLuint name);
}  // namespace detail

// Move-only. A default-made one owns nothing (name 0), like a moved-from
// one: what an operator holds before its first use. The object is deleted
// through its context, which must still exist and be current then (operators
// go before the window whose context drew them).
template <GlObjectKind KIND>
class GlObject {
public:
    GlObject() = default;
    ~GlObject() { reset(); }
    GlObject(GlObject&& other) noexcept
        : context_(std::exchange(other.context_, nullptr)), name_(std::exchange(other.name_, 0)) {}
    GlObject& operator=(GlObject&& other) noexcept {
        if (this != &other) {
            reset();
            context_ = std::exchange(other.context_, nullptr);
            name_ = std::exchange(other.name_, 0);
        }
        return *this;
    }
    GlObject(const GlObject&) = delete;
    GlObject& operator=(const GlObject&) = delete;

    GLuint name() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    // Deletes the object now; the owner is empty afterwards.
    void reset() {
        if (name_ != 0) detail::deleteGlObject(*context_, KIND, std::exchange(name_, 0));
        context_ = nullptr;
    }

private:
    friend class GlContext;
    GlObject(GlContext& context, GLuint name) : context_(&context), name_(name) {}

    GlContext* context_ = nullptr;
    GLuint name_ = 0;
};

using GlTexture = GlObject<GlObjectKind::Texture>;
using GlFramebuffer = GlObject<GlObjectKind::Framebuffer>;
using GlRenderbuffer = GlObject<GlObjectKind::Renderbuffer>;
using GlProgram = GlObject<GlObjectKind::Program>;
using GlBuffer = GlObject<GlObjectKind::Buffer>;
using GlDisplayList = GlObject<GlObjectKind::DisplayList>;

}  // namespace tarnwick
