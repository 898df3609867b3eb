// MemoryBudget: a limit on what the holders sharing it may keep at once
// (bytes, or objects such as scene copies), so that limits of single objects
// cannot add up across many of them.
#pragma once

#include <cstdint>

namespace tarnwick {

class MemoryBudget {
public:
    explicit MemoryBudget(int64_t limit) : limit_(limit) {}
    MemoryBudget(const MemoryBudget&) = delete;
    MemoryBudget& operator=(const MemoryBudget&) = delete;

    // Reserves bytes if they fit; a refusal is remembered with the holder
    // that asked, the first one only.
    bool take(int64_t bytes, const void* holder) {
        if (bytes <= limit_ - held_) {
            held_ += bytes;
            return true;
        }
        if (!firstRefused_) {
            firstRefused_ = holder;
            refusedBytes_ = bytes;
        }
        return false;
    }
    void give(int64_t bytes) { held_ -= bytes; }
    // For tests that need a budget they can reach with small objects.
    void setLimit(int64_t limit) { limit_ = limit; }

    int64_t limit() const { return limit_; }
    int64_t held() const { return held_; }
    // The first holder refused, null while none has been.
    const void* firstRefused() const { return firstRefused_; }
    int64_t refusedBytes() const { return refusedBytes_; }

    // Whether a refusal should be told on standard error by the holder (once
    // loading is over and no load error reports it); told is set by the
    // first one that does.
    bool tellRefusals = false;
    bool told = false;

private:
    int64_t limit_;
    int64_t held_ = 0;
    const void* firstRefused_ = nullptr;
    int64_t refusedBytes_ = 0;
};

}  // namespace tarnwick
