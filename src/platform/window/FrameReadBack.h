// FrameReadBack: reads frame buffer 0 back into memory, either at once or
// through pixel buffer objects that the driver fills while the next frames
// draw, so the drawing thread does not wait for each frame to finish.
#pragma once

#include "platform/gl/GlFunctions.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace tarnwick {

class FrameReadBack {
public:
    // For a frame buffer 0 of width x height with sampling samples a pixel
    // (0 when single-sampled), read through gl, whose context is current
    // whenever a member is called.
    FrameReadBack(const GlFunctions& gl, int32_t width, int32_t height, int32_t sampling);
    FrameReadBack(const FrameReadBack&) = delete;
    FrameReadBack& operator=(const FrameReadBack&) = delete;

    // Frame buffer 0 now, width x height RGBA pixels, top row first; frames
    // queued by request stay queued.
    std::vector<uint8_t> readNow();
    // Starts reading frame buffer 0 as it is now into a buffer object, or
    // reads it at once where the driver has none.
    void request();
    // Frames requested and not yet taken.
    size_t pending() const { return pending_.size(); }
    // The oldest requested frame as readNow gives it, into frame, waiting
    // for the driver where needed; with opaque, every alpha is 255. Only
    // while pending(). A frame of the right size already is filled without
    // allocating or clearing it first.
    void take(bool opaque, std::vector<uint8_t>& frame);
    // Deletes the GL objects; the context must be current. The destructor
    // leaves them to the context's own end.
    void release();

private:
    struct Pending {
        // A buffer object being filled, or 0 when pixels holds the frame.
        GLuint buffer = 0;
        std::vector<uint8_t> pixels;
    };

    // Reads frame buffer 0, resolved where it is multisampled, into the
    // bound pixel-pack buffer at offset 0 (packBuffer) or into target.
    void readInto(GLuint packBuffer, void* target);
    size_t frameBytes() const { return size_t(width_) * size_t(height_) * 4; }

    const GlFunctions& gl_;
    int32_t width_;
    int32_t height_;
    int32_t sampling_;
    bool bufferObjects_;
    // The single-sampled target multisampled frames are resolved into, made
    // once: making it again for every frame costs an allocation and a clear.
    GLuint resolved_ = 0;
    GLuint resolvedColor_ = 0;
    std::deque<Pending> pending_;
    std::vector<GLuint> spare_;
};

}  // namespace tarnwick
