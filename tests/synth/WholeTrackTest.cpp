// The show's whole track as the build renders it: its shape, its mastering
// figures, and bytes that do not depend on how many threads render them.
#include "platform/audio/MusicDecoder.h"
#include "synth/Loudness.h"
#include "synth/SongRenderer.h"

#include "ShowScore.h"

#include <gtest/gtest.h>

namespace tarnwick::synth {
namespace {

constexpr float TRACK_RATE = 44100.0f;

// The bars the show's pictures cut on, where each section ends.
struct Landmark {
    const char* section;
    int64_t endBar;
};

const Landmark LANDMARKS[] = {{"intro", 8},      {"build", 16}, {"drop", 32},
                              {"breakdown", 48}, {"drop2", 72}, {"outro", 84}};

// The lift of the second drop, where the key changes.
constexpr int64_t LIFT_BAR = 64;

StereoBuffer bars(const StereoBuffer& track, const Score& score, int64_t first, int64_t end) {
    size_t begin = size_t(score.stepFrame(first * STEPS_PER_BAR, TRACK_RATE));
    size_t stop = size_t(score.stepFrame(end * STEPS_PER_BAR, TRACK_RATE));
    StereoBuffer slice(stop - begin);
    std::copy(track.left.begin() + long(begin), track.left.begin() + long(stop), slice.left.begin());
    std::copy(track.right.begin() + long(begin), track.right.begin() + long(stop), slice.right.begin());
    return slice;
}

TEST(WholeTrack, ScoreKeepsAShowableShape) {
    const Score& score = test::showScore();
    EXPECT_GE(score.tempo, 110.0);
    EXPECT_LE(score.tempo, 140.0);
    double seconds = double(score.totalSteps()) * score.stepSeconds() + score.tail;
    EXPECT_GE(seconds, 150.0);
    EXPECT_LE(seconds, 180.0);
}

TEST(WholeTrack, SectionsEndOnTheShowsBars) {
    const Score& score = test::showScore();
    int64_t bar = 0;
    size_t landmark = 0;
    bool liftStartsASection = false;
    for (const Section& section : score.sections) {
        ASSERT_LT(landmark, std::size(LANDMARKS)) << "a section after the outro: " << section.name;
        EXPECT_EQ(section.name, LANDMARKS[landmark].section) << "at bar " << bar;
        liftStartsASection = liftStartsASection || bar == LIFT_BAR;
        bar += section.bars;
        if (bar >= LANDMARKS[landmark].endBar) {
            EXPECT_EQ(bar, LANDMARKS[landmark].endBar) << section.name;
            ++landmark;
        }
    }
    EXPECT_EQ(landmark, std::size(LANDMARKS));
    EXPECT_TRUE(liftStartsASection);
}

// The track the build rendered and encoded, as it ships: the encoding moves
// the peaks, and the build's rendering is the score's, so rendering it again
// here would only repeat the slow part.
StereoBuffer builtTrack() {
    auto decoded = decodeOggVorbisFile(TARNWICK_MUSIC_FILE);
    if (!decoded) {
        ADD_FAILURE() << describe(decoded.error());
        return StereoBuffer(0);
    }
    EXPECT_EQ(decoded->sampleRate, int32_t(TRACK_RATE));
    if (decoded->channels != 2) {
        ADD_FAILURE() << "the track has " << decoded->channels << " channels, not 2";
        return StereoBuffer(0);
    }
    StereoBuffer track(size_t(decoded->frameCount()));
    for (size_t index = 0; index < track.frames(); ++index) {
        track.left[index] = float(decoded->samples[index * 2]) / 32768.0f;
        track.right[index] = float(decoded->samples[index * 2 + 1]) / 32768.0f;
    }
    return track;
}

TEST(WholeTrack, MeetsItsMasteringFigures) {
    StereoBuffer track = builtTrack();
    ASSERT_GT(track.frames(), 0u);
    EXPECT_GE(integratedLoudness(track, TRACK_RATE), -16.0);
    EXPECT_LE(integratedLoudness(track, TRACK_RATE), -12.0);
    EXPECT_LE(truePeakDb(track), -1.0);
    // Nothing reaches full scale, so nothing clips when stored as integers.
    EXPECT_LT(samplePeakDb(track), 0.0);
    // The second drop's lifted bars stand out above the first drop.
    const Score& score = test::showScore();
    double firstDrop = integratedLoudness(bars(track, score, 16, 32), TRACK_RATE);
    double lifted = integratedLoudness(bars(track, score, LIFT_BAR, 72), TRACK_RATE);
    EXPECT_GT(lifted - firstDrop, 1.5);

    // Silence: both channels below -60 dBFS. Only the very end may be
    // silent for longer than two seconds.
    const float quiet = 0.001f;
    size_t longestGap = 0, gap = 0, lastSound = 0;
    size_t differing = 0;
    for (size_t index = 0; index < track.frames(); ++index) {
        bool silent = std::fabs(track.left[index]) < quiet && std::fabs(track.right[index]) < quiet;
        gap = silent ? gap + 1 : 0;
        if (!silent) {
            longestGap = std::max(longestGap, gap);
            lastSound = index;
        }
        if (std::fabs(track.left[index] - track.right[index]) > quiet) ++differing;
    }
    EXPECT_LE(double(longestGap) / TRACK_RATE, 2.0);
    EXPECT_GE(double(lastSound) / TRACK_RATE, 150.0);
    // Stereo: the channels differ audibly through most of the track.
    EXPECT_GT(double(differing) / double(track.frames()), 0.5);
}

TEST(WholeTrack, SameSamplesForAnyThreadCount) {
    RenderSettings one{TRACK_RATE, 1, 12};
    RenderSettings three{TRACK_RATE, 3, 12};
    StereoBuffer first = renderScore(test::showScore(), one);
    StereoBuffer second = renderScore(test::showScore(), three);
    EXPECT_TRUE(first.left == second.left && first.right == second.right);
}

}  // namespace
}  // namespace tarnwick::synth
