// FrameReadBack: reads frame buffer 0 back into memory, either at once or
// queued: a queued frame is first copied on the driver's side into a target
// of its own, and read into memory only when taken, a frame or two later,
// so the drawing thread does not wait for each frame to finish.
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
    // Queues frame buffer 0 as it is now. Without frame-buffer objects it is
    // read at once instead.
    void request();
    // Frames requested and not yet taken.
    size_t pending() const { return pending_.size(); }
    // The oldest requested frame as readNow gives it, into frame; with
    // opaque, every alpha is 255. Only while pending(). A frame of the right
    // size already is filled without allocating or clearing it first.
    void take(bool opaque, std::vector<uint8_t>& frame);
    // Deletes the GL objects; the context must be current. The destructor
    // leaves them to the context's own end.
    void release();

private:
    // A single-sampled copy of frame buffer 0.
    struct Target {
        GLuint framebuffer = 0;
        GLuint color = 0;
    };
    struct Pending {
        // The copy to read, or none when pixels holds the frame.
        Target target;
        std::vector<uint8_t> pixels;
    };

    bool copiesOnDriver() const;
    Target acquire();
    // Copies frame buffer 0 into target, resolving its samples.
    void copyInto(const Target& target);
    // Reads framebuffer (0 is frame buffer 0) into frame, top row first.
    void readFrom(GLuint framebuffer, std::vector<uint8_t>& frame, bool opaque);

    const GlFunctions& gl_;
    int32_t width_;
    int32_t height_;
    int32_t sampling_;
    std::deque<Pending> pending_;
    // Targets made once and kept: making one for every frame costs an
    // allocation and a clear of the whole frame.
    std::vector<Target> spare_;
};

}  // namespace tarnwick
