/*
 * Checks that runSetupDialog fails with NoDisplay for every video driver setting tried, with
 * DISPLAY and WAYLAND_DISPLAY removed, and that it fails before it ever calls the controller's
 * open. RecordingController gives empty answers to every controller call and records only whether
 * open was called.
 */
#include "platform/window/SetupDialog.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tarnwick {
namespace {

using test::ScopedEnvironment;

// Records whether the dialog got as far as showing anything.
class RecordingController final : public SetupDialogController {
public:
    // open is the one call that records anything, and running reports that same flag.
    void open(const std::vector<DisplayMode>&) override { opened = true; }
    SetupDialogView view() const override { return {}; }
    void select(SetupList, int32_t) override {}
    void command(SetupCommand) override {}
    void press(SetupKey) override {}
    bool running() const override { return opened; }
    bool cancelled() const override { return false; }

    bool opened = false;
};

TEST(SetupDialog, WithoutADisplayFailsWithAMessage) {
    struct Case {
        const char* name;
        std::optional<std::string> videoDriver;
    };
    const Case cases[] = {
        {"unknown video driver", "bogus"},
        {"no display server", std::nullopt},
        // These drivers show nothing, so nobody could answer the dialog.
        {"driver without a screen", "dummy"},
        {"off-screen driver", "offscreen"},
    };
    // Removed once, outside the loop, so the setting holds for every case.
    ScopedEnvironment noX11("DISPLAY", std::nullopt);
    ScopedEnvironment noWayland("WAYLAND_DISPLAY", std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case's driver setting lasts only for that pass.
        ScopedEnvironment driver("SDL_VIDEODRIVER", c.videoDriver);
        RecordingController controller;
        Expected<SetupDialogChoice, Error> outcome = runSetupDialog(controller);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().kind, ErrorKind::NoDisplay);
        // The error alone would not show that the controller was left untouched.
        EXPECT_FALSE(controller.opened);
    }
}

}  // namespace
}  // namespace tarnwick
