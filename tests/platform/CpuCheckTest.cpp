/*
 * Checks that the running processor reports SSE2 and that the refusal message reaches stderr when
 * neither display variable is set; WithoutVariable hides one environment variable for a test's
 * scope and puts it back afterwards.
 */
#include "platform/cpu/CpuCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tarnwick {
namespace {

// Removes a variable from the environment for the life of the object.
class WithoutVariable {
public:
    explicit WithoutVariable(const char* name) : name_(name) {
        // The value is copied into a string before unsetenv, because the pointer getenv returns
        // may not survive a later change to the environment.
        if (const char* old = std::getenv(name)) old_ = old;
        unsetenv(name);
    }
    ~WithoutVariable() {
        // Only a variable that was set is restored, so one that was absent stays absent.
        if (old_) setenv(name_, old_->c_str(), 1);
    }
    // Copying is forbidden so that the saved value is restored exactly once.
    WithoutVariable(const WithoutVariable&) = delete;
    WithoutVariable& operator=(const WithoutVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(CpuCheck, ThisProcessorHasSse2) { EXPECT_TRUE(cpuHasSse2()); }

TEST(CpuCheck, WithoutADisplayTheRefusalGoesToStderr) {
    WithoutVariable noX11("DISPLAY");
    WithoutVariable noWayland("WAYLAND_DISPLAY");
    testing::internal::CaptureStderr();
    reportCpuNotCapable();
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("Sorry, your cpu is not cappable to run this demo."), std::string::npos) << written;
}

}  // namespace
}  // namespace tarnwick
