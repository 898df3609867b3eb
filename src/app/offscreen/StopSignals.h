// StopSignals: Ctrl-C (SIGINT) and SIGTERM turned into a request that long
// work polls between steps, so it can stop cleanly: keep or finish what it
// has, remove what is unfinished, and exit as the signal asks.
#pragma once

namespace tarnwick {

class StopSignals {
public:
    // Catches both signals until it goes, when the handlers that were there
    // before come back. One at a time: the handler has nowhere else to note
    // a signal than one flag of the process.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal received since construction, or 0.
    int received() const;
    // How many were received: a second one asks not to wait any longer.
    int count() const;

    // The exit status a shell reports for a program the signal ended,
    // 128 + its number: 130 for SIGINT, 143 for SIGTERM.
    static int exitCode(int signal) { return 128 + signal; }
};

}  // namespace tarnwick
