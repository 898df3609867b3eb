// PlaceholderMusic: synthesises a short, calm track (four soft chords with a
// bell arpeggio) and writes it as Ogg Vorbis, so the player has music to
// follow until the show's own track exists. Usage: PlaceholderMusic OUTPUT.
#include "platform/audio/OggEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t SAMPLE_RATE = 44100;
constexpr double TWO_PI = 6.283185307179586;
constexpr double CHORD_SECONDS = 6.0;
// Each chord swells in over this time and rings on as long into the next
// one, so the changes cross-fade instead of clicking.
constexpr double CHORD_OVERLAP_SECONDS = 1.0;
constexpr double ARPEGGIO_STEP_SECONDS = 1.0 / 3.0;
constexpr double FADE_IN_SECONDS = 1.0;
constexpr double FADE_OUT_SECONDS = 3.0;

struct Chord {
    int bass;
    int tones[4];
};

// Cmaj7, Am7, Fmaj7, G6 as MIDI note numbers.
constexpr Chord PROGRESSION[] = {
    {48, {60, 64, 67, 71}},
    {45, {57, 60, 64, 67}},
    {41, {57, 60, 64, 65}},
    {43, {55, 59, 62, 64}},
};

double noteFrequency(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

// 0 at x <= 0 rising smoothly to 1 at x >= 1.
double smoothStep(double x) { return x <= 0.0 ? 0.0 : x >= 1.0 ? 1.0 : 0.5 - 0.5 * std::cos(x * TWO_PI / 2.0); }

// A sine with a little second harmonic, which sounds warmer than a bare sine.
double softTone(double frequency, double time) {
    double phase = TWO_PI * frequency * time;
    return std::sin(phase) + 0.15 * std::sin(2.0 * phase);
}

struct StereoFrame {
    double left = 0.0;
    double right = 0.0;
};

StereoFrame padAt(double time) {
    StereoFrame frame;
    for (size_t index = 0; index < std::size(PROGRESSION); ++index) {
        double start = double(index) * CHORD_SECONDS;
        double local = time - start;
        double envelope = smoothStep(local / CHORD_OVERLAP_SECONDS) *
                          (1.0 - smoothStep((local - CHORD_SECONDS) / CHORD_OVERLAP_SECONDS));
        if (envelope == 0.0) continue;
        const Chord& chord = PROGRESSION[index];
        double bass = 0.35 * softTone(noteFrequency(chord.bass), time);
        frame.left += envelope * bass;
        frame.right += envelope * bass;
        for (int voice = 0; voice < 4; ++voice) {
            double frequency = noteFrequency(chord.tones[voice]);
            // Spread the voices across the stereo field and detune the sides
            // a fraction of a hertz for a slow, gentle shimmer.
            double pan = 0.2 + 0.2 * voice;
            frame.left += envelope * 0.18 * (1.0 - pan) * softTone(frequency - 0.3, time);
            frame.right += envelope * 0.18 * pan * softTone(frequency + 0.3, time);
        }
    }
    return frame;
}

StereoFrame arpeggioAt(double time) {
    StereoFrame frame;
    int step = int(time / ARPEGGIO_STEP_SECONDS);
    double sinceStep = time - step * ARPEGGIO_STEP_SECONDS;
    const Chord& chord = PROGRESSION[size_t(time / CHORD_SECONDS) % std::size(PROGRESSION)];
    constexpr int PATTERN[] = {0, 1, 2, 3, 2, 1};
    double frequency = noteFrequency(chord.tones[PATTERN[step % 6]] + 12);
    // A short attack avoids a click; the exponential decay makes it a bell.
    double bell = 0.12 * std::min(1.0, sinceStep / 0.005) * std::exp(-5.0 * sinceStep) *
                  std::sin(TWO_PI * frequency * time);
    double pan = step % 2 == 0 ? 0.35 : 0.65;
    frame.left = bell * (1.0 - pan);
    frame.right = bell * pan;
    return frame;
}

std::vector<int16_t> synthesise() {
    const double duration = CHORD_SECONDS * double(std::size(PROGRESSION));
    const size_t frames = size_t(duration * SAMPLE_RATE);
    std::vector<int16_t> samples(frames * 2);
    for (size_t index = 0; index < frames; ++index) {
        double time = double(index) / SAMPLE_RATE;
        double fade = smoothStep(time / FADE_IN_SECONDS) * smoothStep((duration - time) / FADE_OUT_SECONDS);
        StereoFrame pad = padAt(time);
        StereoFrame bell = arpeggioAt(time);
        double left = fade * (pad.left + bell.left);
        double right = fade * (pad.right + bell.right);
        samples[index * 2] = int16_t(std::lround(std::clamp(left, -1.0, 1.0) * 32767.0));
        samples[index * 2 + 1] = int16_t(std::lround(std::clamp(right, -1.0, 1.0) * 32767.0));
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ogg\n", argv[0]);
        return 2;
    }
    std::vector<int16_t> samples = synthesise();
    auto written = tarnwick::writeOggVorbisFile(argv[1], samples, {SAMPLE_RATE, 2});
    if (!written) {
        std::fprintf(stderr, "%s: %s\n", argv[1], written.error().message.c_str());
        return 1;
    }
    return 0;
}
