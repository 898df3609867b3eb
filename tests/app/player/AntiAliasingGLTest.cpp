/*
 * Checks how each anti-aliasing choice is written into Settings as a sample count and a
 * post-process flag, and how the default is picked when nothing is chosen. The default depends on
 * whether the renderer is a software rasteriser. The GL test checks that the off-screen probe and
 * a context opened afterwards agree on that renderer.
 */
#include "app/player/AntiAliasing.h"

#include "platform/gl/GlRequirements.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(AntiAliasing, EachChoiceSetsTheSamplesAndThePassTogether) {
    struct Case {
        const char* name;
        AntiAliasing choice;
        int32_t sampling;
        bool postAntiAliasing;
    };
    const Case cases[] = {
        {"off", AntiAliasing::Off, 0, false},
        {"the pass draws over single-sampled targets", AntiAliasing::PostProcess, 0, true},
        {"2x", AntiAliasing::Multisample2x, 2, false},
        {"4x", AntiAliasing::Multisample4x, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Over settings holding the opposite of each, so nothing is left over.
        for (const bool passBefore : {false, true}) {
            Settings settings;
            // 3 matches no case's expected count, so every case shows that applyAntiAliasing
            // writes sampling rather than leaving what was there.
            settings.sampling = 3;
            settings.postAntiAliasing = passBefore;
            applyAntiAliasing(c.choice, settings);
            EXPECT_EQ(settings.sampling, c.sampling);
            EXPECT_EQ(settings.postAntiAliasing, c.postAntiAliasing);
        }
    }
}

TEST(AntiAliasing, TheDefaultIsThePassOnASoftwareRasteriserAnd2xElsewhere) {
    EXPECT_EQ(defaultAntiAliasing(true), AntiAliasing::PostProcess);
    EXPECT_EQ(defaultAntiAliasing(false), AntiAliasing::Multisample2x);
    // An explicit choice passes through chosenOrDefault unchanged, Off included; only an empty
    // optional falls back to the default.
    EXPECT_EQ(chosenOrDefault(AntiAliasing::Multisample4x), AntiAliasing::Multisample4x);
    EXPECT_EQ(chosenOrDefault(AntiAliasing::Off), AntiAliasing::Off);
}

// The probe asks the driver the commands' off-screen contexts get. It opens
// a context of its own, so the test opens its own only afterwards.
TEST(AntiAliasingGL, TheDefaultFollowsTheDriverOffScreenContextsGet) {
    const bool probed = offscreenDriverIsSoftware();
    // Both are taken before the test opens its own context, so the probe runs on its own.
    const AntiAliasing unchosen = chosenOrDefault(std::nullopt);
    OpenedWindow opened = openHeadless({4, 4, false, 0});
    // A missing display skips the test; any other failure to open fails the assertion below with
    // its message.
    if (!opened && opened.error().kind == ErrorKind::NoDisplay) TARNWICK_SKIP_WITHOUT_GL(opened.error().message);
    ASSERT_TRUE(opened) << opened.error().message;
    // The renderer string of the context opened here decides whether it is software, so it can be
    // compared with the probe's answer.
    const bool software = isSoftwareRasteriser(reportDriver((*opened)->context().gl).renderer);
    EXPECT_EQ(probed, software);
    EXPECT_EQ(unchosen, defaultAntiAliasing(software));
}

}  // namespace
}  // namespace tarnwick
