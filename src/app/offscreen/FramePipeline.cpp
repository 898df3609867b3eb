/*
 * Passes numbered frames from one pushing thread to worker threads through a queue of at most
 * depth frames, and hands written buffers back for reuse. One mutex and one condition variable
 * guard all shared state, and each change to the queue, the failure or the closing flag wakes
 * every waiter. finish, which the destructor also runs, lets the workers drain the queue and then
 * joins them; after the first failed write the workers stop and any queued frames stay unwritten.
 */
#include "app/offscreen/FramePipeline.h"

namespace tarnwick {

FramePipeline::FramePipeline(Writer writer, int32_t workers, size_t depth)
    : writer_(std::move(writer)), depth_(depth < 1 ? 1 : depth) {
    // Workers start only after every other member is built; a count of zero or less starts one.
    for (int32_t i = 0; i < (workers < 1 ? 1 : workers); ++i) workers_.emplace_back([this] { work(); });
}

FramePipeline::~FramePipeline() { (void)finish(); }

bool FramePipeline::push(std::vector<uint8_t> frame) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.size() < depth_ || failure_.has_value(); });
    if (failure_) return false;
    // Indices follow push order, so workers that finish out of order still know each frame's
    // place.
    queue_.emplace_back(pushed_++, std::move(frame));
    changed_.notify_all();
    return true;
}

std::vector<uint8_t> FramePipeline::recycled() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return {};
    std::vector<uint8_t> frame = std::move(spare_.back());
    spare_.pop_back();
    return frame;
}

size_t FramePipeline::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

Expected<void, Error> FramePipeline::finish() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) {
        if (worker.joinable()) worker.join();
    }
    if (failure_) return unexpected(*failure_);
    return {};
}

void FramePipeline::work() {
    for (;;) {
        std::pair<size_t, std::vector<uint8_t>> job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !queue_.empty() || closing_ || failure_.has_value(); });
            if (failure_ || queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            changed_.notify_all();
        }
        // The writer is called unlocked, so several workers can run it at once.
        Expected<void, Error> result = writer_(job.first, job.second);
        std::lock_guard lock(mutex_);
        if (!result && !failure_) failure_ = result.error();
        if (result) ++written_;
        // As many as can be in flight are kept; more would only hold memory.
        if (spare_.size() < depth_) spare_.push_back(std::move(job.second));
        changed_.notify_all();
    }
}

}  // namespace tarnwick
