// FramePipeline: frames handed from the drawing thread to writers on threads
// of their own, so the next frame is drawn while the last ones are encoded.
#pragma once

#include "base/Error.h"
#include "base/Expected.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick {

class FramePipeline {
public:
    // Writes frame number index. With one worker frames are written in
    // order; with more, in any order.
    using Writer = std::function<Expected<void, Error>(size_t index, std::vector<uint8_t>& frame)>;

    // depth frames at most wait, so memory stays bounded when writing is
    // slower than drawing.
    FramePipeline(Writer writer, int32_t workers, size_t depth);
    ~FramePipeline();
    FramePipeline(const FramePipeline&) = delete;
    FramePipeline& operator=(const FramePipeline&) = delete;

    // Queues the next frame, waiting while the queue is full. False once a
    // write has failed: drawing more is pointless.
    bool push(std::vector<uint8_t> frame);
    // The storage of a frame already written, to draw the next one into
    // without allocating; empty when none is free.
    std::vector<uint8_t> recycled();
    // Frames written so far.
    size_t written() const;
    // Waits until every queued frame is written; the first failure, if any.
    Expected<void, Error> finish();

private:
    void work();

    Writer writer_;
    size_t depth_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<size_t, std::vector<uint8_t>>> queue_;
    std::vector<std::vector<uint8_t>> spare_;
    size_t pushed_ = 0;
    size_t written_ = 0;
    bool closing_ = false;
    std::optional<Error> failure_;
    std::vector<std::thread> workers_;
};

}  // namespace tarnwick
