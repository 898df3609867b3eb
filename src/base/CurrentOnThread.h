// CurrentOnThread: the binding of one object of a kind as the current one on
// a thread, the way GL binds a context: made current explicitly, current
// until another one is made current there or it is destroyed.
#pragma once

#include "base/Assert.h"

namespace tarnwick {

// Derived from by the kind itself: class GlContext : public CurrentOnThread<GlContext>.
template <typename T>
class CurrentOnThread {
public:
    // The object current on this thread; there must be one.
    static T& current() {
        TARNWICK_ASSERT(current_, "nothing of this kind is current on this thread");
        return static_cast<T&>(*current_);
    }
    static bool hasCurrent() { return current_ != nullptr; }
    void makeCurrent() { current_ = this; }

protected:
    CurrentOnThread() = default;
    ~CurrentOnThread() {
        if (current_ == this) current_ = nullptr;
    }
    CurrentOnThread(const CurrentOnThread&) = delete;
    CurrentOnThread& operator=(const CurrentOnThread&) = delete;

private:
    static inline thread_local CurrentOnThread* current_ = nullptr;
};

}  // namespace tarnwick
