// The recipes of docs/recipes, which the format reference shows to authors:
// each compiles without a warning and draws a picture that is not black.
#include "app/offscreen/OffscreenShow.h"
#include "authoring/SourceParser.h"
#include "authoring/SourceWarnings.h"
#include "authoring/Compiler.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace tarnwick {
namespace {

constexpr const char* RECIPES = "../../../docs/recipes";

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Pixels of an RGBA frame with some channel above a dark grey.
size_t litPixels(const std::vector<uint8_t>& frame) {
    size_t lit = 0;
    for (size_t i = 0; i + 3 < frame.size(); i += 4) lit += std::max({frame[i], frame[i + 1], frame[i + 2]}) > 24;
    return lit;
}

TEST(Recipes, CompileCleanAndDrawAPicture) {
    constexpr int32_t WIDTH = 64;
    constexpr int32_t HEIGHT = 48;
    for (const char* name : {"glow", "lighting", "perlin-noise", "particles"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string(name) + ".tws";
        const std::string source = readText(std::string(RECIPES) + "/" + file);
        ASSERT_FALSE(source.empty()) << "no " << file << " in " << RECIPES;
        auto parsed = parseShowSource(source, file, RECIPES);
        ASSERT_TRUE(parsed) << describe(parsed.error());
        for (const Error& warning : findWarnings(*parsed, file)) ADD_FAILURE() << describe(warning);
        auto stream = compileShowModel(*parsed, file);
        ASSERT_TRUE(stream) << describe(stream.error());

        Settings settings;
        settings.quality = 0;
        settings.width = WIDTH;
        settings.height = HEIGHT;
        settings.sampling = 0;
        settings.aspectRatio = float(WIDTH) / float(HEIGHT);
        auto show = OffscreenShow::open(*stream, settings);
        if (!show) TARNWICK_SKIP_WITHOUT_GL(show.error().message);
        std::vector<uint8_t> frame = (*show)->frameAt(2.0);
        ASSERT_EQ(frame.size(), size_t(WIDTH * HEIGHT * 4));
        // The particles are small: a few dozen pixels; the others fill much
        // of the frame.
        EXPECT_GT(litPixels(frame), size_t(20)) << "the frame at 2 s is black";
    }
}

}  // namespace
}  // namespace tarnwick
