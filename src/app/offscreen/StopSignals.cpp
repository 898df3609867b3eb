#include "app/offscreen/StopSignals.h"

#include "base/Assert.h"

#include <atomic>
#include <csignal>

namespace tarnwick {

namespace {

// Lock-free atomics are the only shared state a handler may touch.
std::atomic<int> firstSignal{0};
std::atomic<int> signalCount{0};
std::atomic<bool> installed{false};
struct sigaction previousInterrupt, previousTerminate;

void noteSignal(int signal) {
    int none = 0;
    firstSignal.compare_exchange_strong(none, signal);
    signalCount.fetch_add(1);
}

}  // namespace

StopSignals::StopSignals() {
    static_assert(std::atomic<int>::is_always_lock_free);
    const bool alreadyCaught = installed.exchange(true);
    TARNWICK_ASSERT(!alreadyCaught, "stop signals caught twice at once");
    firstSignal = 0;
    signalCount = 0;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    // Blocking calls go on: the work polls the flag between steps.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    installed = false;
}

int StopSignals::received() const { return firstSignal.load(); }

int StopSignals::count() const { return signalCount.load(); }

}  // namespace tarnwick
