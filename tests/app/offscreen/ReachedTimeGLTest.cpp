// The picture at a show time is the same however the time was reached:
// jumped to, played at several frame rates or with uneven frame times, after
// a seek backwards, a loop wrapping round or the show reloaded while playing.
// Each fixture is a small show of particles whose simulation depends on the
// way, drawn off-screen and compared byte for byte.
#include "app/offscreen/OffscreenShow.h"

#include "app/EmbeddedShow.h"
#include "authoring/Compiler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

constexpr int32_t SIZE = 96;
constexpr double T = 3.0;

// A camera on the fixture's scene, drawn straight onto the screen.
std::string showAround(const std::string& scene) {
    return R"(
LocalTime clock {}
RenderTarget screen { toTexture = 0 }
SceneToRender view {
    Camera {
        eye = (0, 1.5, 9)
        target = (0, 1.5, 0)
        fov = 60
        zoom = (1, 1)
        aspect = 1
        clearFlags = 3
        clearColor = #203040ff
        nearPlane = 0.5
        farPlane = 50
        SceneAdd {
)" + scene + R"(
        }
    }
}
timeline {
    track { clip screen from 0 to 20 }
    track { clip view from 0 to 20 }
}
)";
}

// Particles thrown up from the origin under a field, with the emitter's
// placement and the instancer's trail given.
std::string particles(const std::string& start, const std::string& emitterRotation, const std::string& field,
                      const std::string& trail) {
    return R"(
SceneApplyPhysics {
    currentTime = link clock
    startTime = )" + start + R"(
    Instancer {
        rotationMode = 1
)" + trail + R"(
        MeshToScene { Cube { segments = (2, 2, 2) size = (0.2, 0.2, 0.2) } }
        EmitTransform {
            rotation = )" + emitterRotation + R"(
            scale = (1, 1, 1)
            PointEmitter { rate = 9 lifetime = 2.5 capacity = 40 speed = 3.5 }
        }
    }
    PhysicsAdd {
)" + field + R"(
        DragField { linearDrag = 0.3 angularDrag = 0.5 }
    }
}
)";
}

const std::string STILL = "(0.2, 0, 0.3)";
const std::string GRAVITY = "ConstantForce { forceVector = (0, -2, 0) }";
const std::string TRAIL = R"(
        trailLength = 6
        trailInterval = 0.07
        trailColor = #ffd060ff
        trailFarColor = #ff200040
        trailScroll = (0.1, 0))";

struct Fixture {
    const char* name;
    std::string scene;
};

const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = {
        {"an emitter turned by a curve",
         particles("0.5", "(curve step hold hold { 0 -> 0 }, curve step hold hold { 0 -> 0 }, curve linear hold hold { 0 -> -1.2; 4 -> 1.2 })", GRAVITY, "")},
        {"a field driven by a curve",
         particles("0.5", STILL, "ConstantForce { forceVector = (curve linear hold hold { 0 -> -4; 4 -> 4 }, curve step hold hold { 0 -> -1 }, "
                   "curve step hold hold { 0 -> 0 }) }",
                   "")},
        {"trails", particles("0.5", STILL, GRAVITY + " Swirl { radius = 1.5 tangentialStrength = 3 }", TRAIL)},
        {"an instancer inside a SceneMultiply", R"(
SceneMultiply {
    count = 3
    translationStep = (2.5, 0, 0)
    scaleStep = (1, 1, 1)
    SceneTransform {
        translation = (-2.5, 0, 0)
        scale = (1, 1, 1)
)" + particles("0.5", STILL, GRAVITY, TRAIL) + R"(
    }
}
)"},
        {"two emitters with different starts",
         particles("0.3", "(0, 0, 0.5)", GRAVITY, TRAIL) + particles("1.6", "(0, 0, -0.5)", GRAVITY, TRAIL)},
    };
    return all;
}

std::vector<double> playing(double from, double to, double fps) {
    std::vector<double> times;
    for (int i = 0; from + double(i) / fps < to; ++i) times.push_back(from + double(i) / fps);
    return times;
}

std::vector<double> then(std::vector<double> first, const std::vector<double>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Frame times from 16 to 97 ms apart, as a loaded machine gives them.
std::vector<double> uneven(double to) {
    std::vector<double> times;
    uint32_t seed = 12345;
    for (double t = 0; t < to;) {
        times.push_back(t);
        seed = seed * 1103515245u + 12345u;
        t += double(16 + (seed >> 16) % 82) / 1000.0;
    }
    return times;
}

struct Way {
    const char* name;
    // Frames drawn in order on one loaded show, then on a second one loaded
    // afresh (a reload while playing); the last frame is T's.
    std::vector<double> before;
    std::vector<double> after;
};

std::vector<Way> ways() {
    return {
        {"a jump", {}, {T}},
        {"played at 10 frames a second", {}, then(playing(0, T, 10), {T})},
        {"played at 25 frames a second", {}, then(playing(0, T, 25), {T})},
        {"played at 60 frames a second", {}, then(playing(0, T, 60), {T})},
        {"played with uneven frame times", {}, then(uneven(T), {T})},
        {"a seek backwards", {}, then(playing(0, 5, 25), {T})},
        // A loop from 1 s to 3.6 s, wrapping round once before T.
        {"a loop wrapping round", {}, then(then(playing(1, 3.6, 25), playing(1, T, 25)), {T})},
        {"a reload while playing", playing(0, 2.2, 25), then(playing(2.2, T, 25), {T})},
    };
}

std::vector<uint8_t> compiled(const std::string& source) {
    auto stream = compileShowSource(source, "fixture.tws", std::filesystem::temp_directory_path());
    EXPECT_TRUE(stream) << (stream ? "" : describe(stream.error()));
    return stream ? *stream : std::vector<uint8_t>{};
}

std::unique_ptr<OffscreenShow> opened(std::span<const uint8_t> stream, int32_t width, int32_t height) {
    Settings settings;
    settings.quality = 0;
    settings.width = width;
    settings.height = height;
    settings.sampling = 0;
    settings.aspectRatio = float(width) / float(height);
    auto show = OffscreenShow::open(stream, settings);
    EXPECT_TRUE(show) << (show ? "" : show.error().message);
    return show ? std::move(*show) : nullptr;
}

// The last of the frames drawn at times.
std::vector<uint8_t> lastFrame(OffscreenShow& show, const std::vector<double>& times) {
    std::vector<uint8_t> last;
    show.drawFrames(times, [&](std::vector<uint8_t>& frame) {
        last = frame;
        return true;
    });
    return last;
}

size_t differingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    return differing;
}

TEST(ReachedTime, EveryWayToAShowTimeDrawsTheSamePicture) {
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        const std::vector<uint8_t> stream = compiled(showAround(fixture.scene));
        std::vector<uint8_t> reference;
        for (const Way& way : ways()) {
            SCOPED_TRACE(way.name);
            if (!way.before.empty()) {
                auto first = opened(stream, SIZE, SIZE);
                ASSERT_TRUE(first);
                lastFrame(*first, way.before);
            }
            auto show = opened(stream, SIZE, SIZE);
            ASSERT_TRUE(show);
            std::vector<uint8_t> picture = lastFrame(*show, way.after);
            ASSERT_EQ(picture.size(), size_t(SIZE * SIZE * 4));
            if (reference.empty()) {
                reference = picture;
                // The fixture draws something besides the background.
                size_t background = 0;
                for (size_t i = 0; i < picture.size(); i += 4) background += picture[i] == 0x20 && picture[i + 2] == 0x40;
                EXPECT_LT(background, size_t(SIZE * SIZE) - 20) << "nothing drawn";
                continue;
            }
            EXPECT_EQ(differingBytes(picture, reference), 0u);
        }
    }
}

// The built-in show over a stretch of the first drop (its sparks thrown from
// 30.5 s, with trails, under fields that follow the song): one frame a
// second, each a jump of a second, against a 25 fps range over the same
// stretch. (The whole show would take minutes here.)
TEST(ReachedTime, TheBuiltInShowJumpedAtOneFrameASecondDrawsItsRangesFrames) {
    constexpr double FROM = 31, TO = 35;
    std::vector<std::vector<uint8_t>> jumped, everyFrame;
    std::vector<double> seconds;
    for (double t = FROM; t <= TO; t += 1) seconds.push_back(t);
    // One show at a time: an off-screen show draws with the context made
    // current last, so two open at once would share one texture pool.
    {
        auto jumping = opened(embeddedShow(), 160, 90);
        ASSERT_TRUE(jumping);
        jumping->drawFrames(seconds, [&](std::vector<uint8_t>& frame) {
            jumped.push_back(frame);
            return true;
        });
    }
    {
        auto ranged = opened(embeddedShow(), 160, 90);
        ASSERT_TRUE(ranged);
        ranged->drawFrames(then(playing(FROM, TO, 25), {TO}), [&](std::vector<uint8_t>& frame) {
            everyFrame.push_back(frame);
            return true;
        });
    }
    ASSERT_EQ(jumped.size(), seconds.size());
    ASSERT_EQ(everyFrame.size(), size_t((TO - FROM) * 25) + 1);
    for (size_t i = 0; i < jumped.size(); ++i) {
        SCOPED_TRACE(seconds[i]);
        EXPECT_EQ(differingBytes(jumped[i], everyFrame[i * 25]), 0u);
        if (i > 0) {
            EXPECT_NE(jumped[i], jumped[i - 1]);
        }
    }
}

}  // namespace
}  // namespace tarnwick
