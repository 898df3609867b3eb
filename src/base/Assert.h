// Assert: the program's own check of an invariant, independent of NDEBUG so
// that optimised builds (the sanitizer and fuzz build among them) can check too.
#pragma once

// TARNWICK_ASSERT(condition, message): when TARNWICK_ASSERTS is defined (the
// CMake option of that name, on in the debug and sanitize presets), a false
// condition prints file:line, the condition and the message on standard error
// and aborts. Otherwise the condition is not evaluated; it is still compiled,
// so it cannot rot, and a variable only the check reads is not "unused".
// Outside input never reaches an assert: it gets an Expected error instead.
#ifdef TARNWICK_ASSERTS
#define TARNWICK_ASSERT(condition, message)                                                  \
    do {                                                                                     \
        if (!(condition)) [[unlikely]]                                                       \
            ::tarnwick::detail::assertionFailed(__FILE__, __LINE__, #condition, message);  \
    } while (false)
#else
#define TARNWICK_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif

namespace tarnwick::detail {

[[noreturn]] void assertionFailed(const char* file, int line, const char* condition, const char* message);

}  // namespace tarnwick::detail
