/*
 * Prints a failed assertion's place, message and condition on standard error, flushes, then
 * aborts.
 */
#include "base/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace tarnwick::detail {

void assertionFailed(const char* file, int line, const char* condition, const char* message) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace tarnwick::detail
