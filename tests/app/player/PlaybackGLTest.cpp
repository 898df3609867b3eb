#include "app/player/Playback.h"

#include "core/FloatNodes.h"
#include "core/Project.h"
#include "platform/audio/Music.h"
#include "render/RenderContext.h"
#include "render/RenderOperator.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tarnwick {
namespace {

class PlaybackGLTest : public test::HeadlessGL<16, 16> {};

// Notes the show time at which it was asked to draw.
class RecordingClip final : public RenderOperator {
public:
    explicit RecordingClip(const Project& project) : project(project) {}
    int32_t typeId() const override { return -1; }
    void render() override { renderedAt.push_back(project.getTime()); }
    const Project& project;
    std::vector<float> renderedAt;
};

Clip* addClip(Track& track, Operator& op, float start, float end, float localOffset = 0) {
    auto clip = std::make_unique<Clip>();
    clip->op = &op;
    clip->start = start;
    clip->end = end;
    clip->localOffset = localOffset;
    track.clips.push_back(std::move(clip));
    return track.clips.back().get();
}

TEST_F(PlaybackGLTest, FramesFollowTheMusicClockUntilTheMusicEnds) {
    // A silent one-second track whose clock moves 7 ms at every read.
    auto now = std::make_shared<std::chrono::nanoseconds>(0);
    std::unique_ptr<MusicClock> music = makeSilentMusicClock(1.0, [now] { return *now += std::chrono::milliseconds(7); });

    // As the player: a render context outlives the show.
    RenderContext render(window().context(), {16, 16});
    Project project;
    RecordingClip early(project), late(project);
    FloatOperator parked;
    LocalTime parkedTime;
    auto& tracks = project.tracks;
    tracks.push_back(std::make_unique<Track>());
    addClip(*tracks[0], early, 0, 0.5f);
    addClip(*tracks[0], late, 0.5f, 5);
    // Not renderable: it draws nothing but still gets its local time.
    tracks.push_back(std::make_unique<Track>());
    addClip(*tracks[1], parked, 0, 5, 10)->localTimes.append(&parkedTime);

    runPlaybackLoop(window(), *music, project);

    EXPECT_FALSE(music->isActive());
    ASSERT_FALSE(early.renderedAt.empty());
    ASSERT_FALSE(late.renderedAt.empty());
    std::vector<float> times = early.renderedAt;
    times.insert(times.end(), late.renderedAt.begin(), late.renderedAt.end());
    for (size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE(i);
        // Whole milliseconds, never going back, within the track.
        EXPECT_FLOAT_EQ(times[i] * 1000, std::round(times[i] * 1000));
        if (i > 0) {
            EXPECT_GE(times[i], times[i - 1]);
        }
        EXPECT_LE(times[i], 1.0f);
    }
    EXPECT_LT(early.renderedAt.back(), 0.5f);
    EXPECT_GE(late.renderedAt.front(), 0.5f);
    EXPECT_GT(late.renderedAt.back(), 0.9f);
    // The clip's receiver holds its local time of the last frame, not the
    // global time.
    EXPECT_NEAR(parkedTime.getValue(), late.renderedAt.back() + 10, 1e-3);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(bound, 0);
}

}  // namespace
}  // namespace tarnwick
