// Tests of the driver check: what a context reports, judged without a
// driver, and the real context judged as fit.
#include "platform/gl/GlRequirements.h"

#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

// A report that meets every requirement; each case below changes one part of it.
const GlDriverReport LLVMPIPE{"llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Compatibility Profile) Mesa 22.3.6", "4.50",
                              "GL_ARB_multisample GL_EXT_framebuffer_object GL_EXT_framebuffer_blit", true};

TEST(GlRequirements, NamesEachMissingRequirementWithWhatTheDriverOffers) {
    struct Case {
        const char* name;
        GlDriverReport report;
        std::vector<std::string> missing;
    };
    // This copies the base report and applies one change to the copy.
    auto with = [](auto change) {
        GlDriverReport report = LLVMPIPE;
        change(report);
        return report;
    };
    // The least accepted is OpenGL 2.1 with GLSL 1.20. "1.5" fails because the major number is
    // compared first. "1.10" fails because 10 is below 20, but "1.3" passes, read as 1.30. An
    // empty string is reported as "nothing". A version shortfall is listed before a GLSL one.
    const Case cases[] = {
        {"a full driver", LLVMPIPE, {}},
        {"exactly the least", with([](GlDriverReport& r) {
             r.version = "2.1 Mesa 7.0";
             r.shadingLanguageVersion = "1.20";
         }),
         {}},
        {"OpenGL 2.0", with([](GlDriverReport& r) { r.version = "2.0 Mesa"; }), {"OpenGL 2.1 (it offers 2.0 Mesa)"}},
        {"OpenGL 1.x with a later minor number", with([](GlDriverReport& r) { r.version = "1.5"; }),
         {"OpenGL 2.1 (it offers 1.5)"}},
        {"no version at all",
         with([](GlDriverReport& r) {
             r.version = "";
             r.shadingLanguageVersion = "";
         }),
         {"OpenGL 2.1 (it offers nothing)", "GLSL 1.20 (it offers nothing)"}},
        {"GLSL 1.10, whose minor number has two digits",
         with([](GlDriverReport& r) { r.shadingLanguageVersion = "1.10"; }), {"GLSL 1.20 (it offers 1.10)"}},
        {"GLSL written with one digit", with([](GlDriverReport& r) { r.shadingLanguageVersion = "1.3"; }), {}},
        {"a core profile", with([](GlDriverReport& r) { r.fixedFunction = false; }),
         {"a compatibility profile (it offers a core profile only)"}},
        {"no frame-buffer objects, only a longer name",
         with([](GlDriverReport& r) { r.extensions = "GL_ARB_multisample GL_EXT_framebuffer_object_extra"; }),
         {"GL_EXT_framebuffer_object"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole list is compared, so both the order and the wording of each entry are checked.
        EXPECT_EQ(missingRequirements(c.report), c.missing);
    }
}

TEST(GlRequirements, DescribesTheDriverAndEverythingMissingInOneSentence) {
    GlDriverReport report = LLVMPIPE;
    report.version = "1.4";
    report.extensions = "";
    // Even with no extensions at all, GL_EXT_framebuffer_object is the only extension named. The
    // renderer name comes first and the entries are joined with ", ".
    EXPECT_EQ(describeMissing(report, missingRequirements(report)),
              "the OpenGL driver (llvmpipe (LLVM 15.0.6, 256 bits)) lacks what the show needs: OpenGL 2.1 (it "
              "offers 1.4), GL_EXT_framebuffer_object");
}

TEST(GlRequirements, TellsASoftwareRasteriserByItsName) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // Matching ignores case. A layered renderer counts as software only when the device beneath it
    // is. LLVM in a hardware renderer's name is not enough. An empty name is not software.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"zink Vulkan 1.3(Lavapipe)", true},
        {"Software Rasterizer", true},
        {"SwiftShader Device (Subzero)", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"LLVMPIPE (LLVM 11.0.1, 128 bits)", true},
        // Radeon's name carries LLVM too, as its shader compiler.
        {"AMD Radeon RX 6700 XT (navi22, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"zink Vulkan 1.3(AMD Radeon RX 6700 XT (RADV NAVI22))", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}

class GlRequirementsGLTest : public test::HeadlessGL<4, 4> {};

// Whichever driver runs the tests offers what the show needs, and says so
// the way the check reads it.
TEST_F(GlRequirementsGLTest, TheContextInUseMeetsThem) {
    // This reads the renderer, versions, extensions and profile from the live context.
    GlDriverReport report = reportDriver(gl);
    EXPECT_TRUE(report.fixedFunction);
    EXPECT_EQ(missingRequirements(report), std::vector<std::string>{}) << report.renderer << ", " << report.version;
}

// The per-driver runs choose llvmpipe, softpipe or zink over lavapipe (and
// name it in TARNWICK_EXPECTED_RENDERER): all on the processor, each to be
// known as such by the name it gives.
TEST_F(GlRequirementsGLTest, TheDriversTheSuiteChoosesAreKnownAsSoftwareRasterisers) {
    // The test is skipped unless the environment names a chosen driver.
    if (!std::getenv("TARNWICK_EXPECTED_RENDERER")) GTEST_SKIP() << "no driver chosen (TARNWICK_EXPECTED_RENDERER)";
    const std::string renderer = reportDriver(gl).renderer;
    EXPECT_TRUE(isSoftwareRasteriser(renderer)) << renderer;
}

}  // namespace
}  // namespace tarnwick
