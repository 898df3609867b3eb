// The filters' slopes: beyond the cut-off a saw's harmonics lose the
// claimed 12 dB per octave, measured against the unfiltered saw. And the
// master's high shelf lifts the top by its gain and leaves the rest.
#include "synth/Filter.h"
#include "synth/Shelf.h"

#include "SignalProbe.h"

#include <gtest/gtest.h>

namespace tarnwick::synth {
namespace {

constexpr double FILTER_RATE = 44100.0;
constexpr int SAW_HZ = 100;

struct SlopeCase {
    const char* name;
    FilterType type;
    float cutoff;
    // Two harmonics an octave apart, both well inside the stop band.
    int nearHz;
    int farHz;
};

const SlopeCase SLOPE_CASES[] = {
    {"lowpass", FilterType::LowPass, 250.0f, 1600, 3200},
    {"lowpass_low_cutoff", FilterType::LowPass, 120.0f, 800, 1600},
    {"highpass", FilterType::HighPass, 6400.0f, 400, 800},
};

// Attenuation at frequency, in dB, of the filter against the raw saw.
double attenuationDb(const std::vector<float>& raw, const std::vector<float>& filtered, int frequency) {
    // Skip the first tenth of a second, where the filter settles.
    size_t begin = size_t(FILTER_RATE / 10);
    return test::toDb(test::amplitudeAt(filtered, frequency, FILTER_RATE, begin) /
                      test::amplitudeAt(raw, frequency, FILTER_RATE, begin));
}

TEST(FilterSlope, StopBandFallsByTheClaimedSlope) {
    for (const SlopeCase& c : SLOPE_CASES) {
        Oscillator saw(Waveform::Saw);
        Filter filter(c.type);
        filter.setCutoff(c.cutoff, 0.0f, float(FILTER_RATE));
        std::vector<float> raw(static_cast<size_t>(FILTER_RATE)), filtered(raw.size());
        for (size_t index = 0; index < raw.size(); ++index) {
            raw[index] = saw.next(float(SAW_HZ / FILTER_RATE));
            filtered[index] = filter.process(raw[index]);
        }
        double near = attenuationDb(raw, filtered, c.nearHz);
        double far = attenuationDb(raw, filtered, c.farHz);
        double stopBand = c.type == FilterType::LowPass ? far : near;
        double slope = c.type == FilterType::LowPass ? near - far : far - near;
        EXPECT_NEAR(slope, FILTER_SLOPE_DB_PER_OCTAVE, 1.0) << c.name;
        // Several octaves from the cut-off, the loss is that many slopes.
        double octaves = std::fabs(std::log2((c.type == FilterType::LowPass ? c.farHz : c.nearHz) / c.cutoff));
        EXPECT_NEAR(stopBand, -FILTER_SLOPE_DB_PER_OCTAVE * octaves, 1.5) << c.name;
    }
}

struct ShelfCase {
    const char* name;
    int frequency;
    double gainDb;
};

// For a shelf of +6 dB from 8 kHz.
const ShelfCase SHELF_CASES[] = {
    {"bass_untouched", 100, 0.0},
    {"mids_untouched", 1000, 0.0},
    {"halfway_at_the_corner", 8000, 3.0},
    {"top_lifted", 18000, 6.0},
};

TEST(HighShelf, LiftsTheTopByItsGain) {
    for (const ShelfCase& c : SHELF_CASES) {
        StereoBuffer buffer{size_t(FILTER_RATE)};
        for (size_t index = 0; index < buffer.frames(); ++index) {
            buffer.left[index] = float(0.5 * std::sin(TWO_PI * c.frequency * double(index) / FILTER_RATE));
        }
        std::vector<float> raw = buffer.left;
        applyHighShelf(buffer, {8000.0f, 6.0f}, float(FILTER_RATE));
        EXPECT_NEAR(attenuationDb(raw, buffer.left, c.frequency), c.gainDb, 0.5) << c.name;
        EXPECT_EQ(buffer.right, std::vector<float>(buffer.frames(), 0.0f)) << c.name;
    }
}

}  // namespace
}  // namespace tarnwick::synth
