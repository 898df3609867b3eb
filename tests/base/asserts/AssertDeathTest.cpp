// Compiled with TARNWICK_ASSERTS in every build (tests/base/CMakeLists.txt).
// The element and error types are this file's own, so the checked templates
// it instantiates cannot be merged with unchecked copies from the libraries.
#include "base/CurrentOnThread.h"
#include "base/DynArray.h"
#include "base/Expected.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarnwick {
namespace {

struct Element {
    int value;
};
struct Failure {
    int code;
};
// No Nothing is ever constructed, so current() on any thread here has none to return and must hit
// its check.
class Nothing : public CurrentOnThread<Nothing> {};

// One element: 0 is the only valid index, and 0 or 1 the only valid insertion points.
DynArray<Element> oneElement() {
    DynArray<Element> array;
    array.append(Element{1});
    return array;
}

TEST(AssertDeathTest, BrokenInvariantsAbortNamingThePlaceAndTheCheck) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        // file:line, the message, then the condition as written.
        const char* expected;
    };
    // Each expected string is a regular expression that EXPECT_DEATH matches against the dying
    // process's standard error. Dots and parentheses are escaped because they are regex
    // metacharacters.
    const Case cases[] = {
        {"index past the end", [] { (void)oneElement()[1]; },
         R"(DynArray\.h:[0-9]+: assertion failed: index out of range \(i >= 0 && i < count_\))"},
        {"negative index", [] { (void)oneElement()[-1]; }, R"(DynArray\.h:[0-9]+: assertion failed: index out of range)"},
        {"removal past the end", [] { oneElement().removeAt(1); },
         R"(DynArray\.h:[0-9]+: assertion failed: index out of range)"},
        {"insertion past the end", [] { oneElement().insert(Element{2}, 2); },
         R"(DynArray\.h:[0-9]+: assertion failed: insertion outside the array)"},
        {"value of an error",
         [] {
             Expected<Element, Failure> failed = unexpected(Failure{3});
             (void)failed.value();
         },
         R"(Expected\.h:[0-9]+: assertion failed: value of an Expected that holds an error \(has_value\(\)\))"},
        {"error of a value",
         [] {
             Expected<Element, Failure> succeeded = Element{4};
             (void)succeeded.error();
         },
         R"(Expected\.h:[0-9]+: assertion failed: error of an Expected that holds a value)"},
        {"error of a success",
         [] {
             // A default-constructed Expected<void, Failure> holds success, so it has no error to
             // give.
             const Expected<void, Failure> succeeded;
             (void)succeeded.error();
         },
         R"(Expected\.h:[0-9]+: assertion failed: error of an Expected that succeeded)"},
        {"nothing current", [] { (void)Nothing::current(); },
         R"(CurrentOnThread\.h:[0-9]+: assertion failed: nothing of this kind is current on this thread)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_DEATH runs each breakIt in a child process, so one abort does not end the loop.
        // SCOPED_TRACE names the case that fails.
        EXPECT_DEATH(c.breakIt(), c.expected);
    }
}

TEST(AssertDeathTest, KeptInvariantsPass) {
    // Mirrors the death cases at their boundaries, where the same calls must not abort.
    DynArray<Element> array = oneElement();
    array.insert(Element{0}, 0);
    // Inserting at index 2, which equals the count, appends: {0, 1} becomes {0, 1, 2}.
    array.insert(Element{2}, 2);
    EXPECT_EQ(array[2].value, 2);
    array.removeAt(0);
    // Removing index 0 shifts the rest down, so the original element is at 0 again.
    EXPECT_EQ(array[0].value, 1);
    Expected<Element, Failure> failed = unexpected(Failure{5});
    // error() on an Expected that does hold an error is allowed.
    EXPECT_EQ(failed.error().code, 5);
}

}  // namespace
}  // namespace tarnwick
