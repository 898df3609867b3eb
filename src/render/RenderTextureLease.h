// RenderTextureLease: a texture taken from a RenderTexturePool, given back
// to the pool when the lease goes, so that no holder can forget to.
#pragma once

#include <utility>

namespace tarnwick {

class RenderTexture;

// Move-only. A default-made lease holds nothing. The pool the texture came
// from must outlive the lease (render contexts go after the shows they drew).
class RenderTextureLease {
public:
    RenderTextureLease() = default;
    ~RenderTextureLease() { reset(); }
    RenderTextureLease(RenderTextureLease&& other) noexcept : texture_(std::exchange(other.texture_, nullptr)) {}
    RenderTextureLease& operator=(RenderTextureLease&& other) noexcept {
        if (this != &other) {
            reset();
            texture_ = std::exchange(other.texture_, nullptr);
        }
        return *this;
    }
    RenderTextureLease(const RenderTextureLease&) = delete;
    RenderTextureLease& operator=(const RenderTextureLease&) = delete;

    RenderTexture* get() const { return texture_; }
    RenderTexture* operator->() const { return texture_; }
    RenderTexture& operator*() const { return *texture_; }
    explicit operator bool() const { return texture_ != nullptr; }
    // Gives the texture back: it keeps its contents until the pool hands it
    // out again or deletes it.
    void reset();

private:
    friend class RenderTexturePool;
    explicit RenderTextureLease(RenderTexture& texture) : texture_(&texture) {}

    RenderTexture* texture_ = nullptr;
};

}  // namespace tarnwick
