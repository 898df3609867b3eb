// HeadlessGL: what GL tests share: an off-screen OpenGL context opened once
// per test suite, and PNG files read back for comparing frames.
#pragma once

#include "platform/images/PngCodec.h"
#include "platform/window/AppWindow.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::test {

namespace detail {
// GL tests keep Mesa's shader cache in the build's own folder, out of the
// user's, and share it: every test program opens contexts of its own, and
// without the cache each would compile the same shaders again, which is most
// of a GL test's time on llvmpipe. Set at start-up, before any context
// exists, for the whole test program and the programs it starts.
inline const bool shaderCacheInBuild = setenv("MESA_SHADER_CACHE_DIR", TARNWICK_TEST_SHADER_CACHE, 0) == 0 &&
                                       setenv("MESA_SHADER_CACHE_DISABLE", "false", 0) == 0;
}  // namespace detail

// Whether a GL test fails, instead of skipping, where the system has no
// off-screen OpenGL: under CI (CI=true, as continuous-integration services
// and .ci/run set it), so that a machine without Mesa cannot pass by
// skipping every GL test. CI=false or CI=0 count as unset.
inline bool offscreenGLRequired() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::string_view(ci) != "false" && std::string_view(ci) != "0";
}

// Ends the test where the system has no off-screen OpenGL: a skip, or under
// CI a failure; reason says what could not be opened.
#define TARNWICK_SKIP_WITHOUT_GL(reason)                                                 \
    do {                                                                                \
        if (::tarnwick::test::offscreenGLRequired()) {                                  \
            GTEST_FAIL() << "no off-screen OpenGL, which CI requires: " << (reason);    \
        } else {                                                                        \
            GTEST_SKIP() << "no off-screen OpenGL: " << (reason);                       \
        }                                                                               \
    } while (false)

// A fixture for drawing for real: the context (frame buffer 0 of
// WIDTH x HEIGHT) opens before the suite's first test and is current in every
// test, its entry points in gl. Each test must leave no GL error behind. The
// suite is skipped only where the system has no off-screen OpenGL at all, and
// then fails under CI (TARNWICK_SKIP_WITHOUT_GL).
//     class LayerGLTest : public test::HeadlessGL<64, 48> {};
template <int32_t WIDTH, int32_t HEIGHT, int32_t SAMPLING = 0>
class HeadlessGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { opened().emplace(openHeadless({WIDTH, HEIGHT, false, SAMPLING})); }
    static void TearDownTestSuite() { opened().reset(); }

    void SetUp() override {
        const OpenedWindow& result = *opened();
        if (!result && result.error().kind == ErrorKind::NoDisplay)
            TARNWICK_SKIP_WITHOUT_GL(result.error().message);
        ASSERT_TRUE(result) << result.error().message;
        gl = window().context().gl;
        // A failed earlier test may have left errors; they were reported there.
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    void TearDown() override {
        if (hasWindow()) {
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the test left a GL error";
        }
    }

    static AppWindow& window() { return ***opened(); }
    static bool hasWindow() { return opened() && *opened(); }

    GlFunctions gl;

private:
    // Empty outside the suite.
    static std::optional<OpenedWindow>& opened() {
        static std::optional<OpenedWindow> instance;
        return instance;
    }
};

struct PngFile {
    int32_t width = 0;
    int32_t height = 0;
    // RGBA, top row first.
    std::vector<uint8_t> rgba;
};

inline Expected<PngFile, Error> readPngFile(const std::string& path) {
    PngFile file;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return unexpectedError(ErrorKind::BadImage, image.message, ErrorPlace::inFile(path));
    image.format = PNG_FORMAT_RGBA;
    file.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, file.rgba.data(), 0, nullptr)) {
        return unexpectedError(ErrorKind::BadImage, image.message, ErrorPlace::inFile(path));
    }
    file.width = int32_t(image.width);
    file.height = int32_t(image.height);
    return file;
}

}  // namespace tarnwick::test
