#include "synth/Loudness.h"

#include "synth/Oscillator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace tarnwick::synth {
namespace {

struct Biquad {
    double b0, b1, b2, a1, a2;
};

// The two K-weighting stages of BS.1770: a high shelf of about +4 dB for the
// head and a high-pass that discounts the lowest bass. The standard gives
// coefficients for 48 kHz only; these are its analogue prototypes (as
// derived for libebur128), valid at any sample rate.
std::array<Biquad, 2> kWeighting(double sampleRate) {
    double k = std::tan(TWO_PI / 2.0 * 1681.974450955533 / sampleRate);
    double q = 0.7071752369554196;
    double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    Biquad shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                    2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    k = std::tan(TWO_PI / 2.0 * 38.13547087602444 / sampleRate);
    q = 0.5003270373238773;
    a0 = 1.0 + k / q + k * k;
    Biquad highPass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    return {shelf, highPass};
}

class KWeightingFilter {
public:
    explicit KWeightingFilter(double sampleRate) : stages_(kWeighting(sampleRate)) {}

    double process(double value) {
        for (size_t stage = 0; stage < 2; ++stage) {
            const Biquad& f = stages_[stage];
            // Transposed direct form II.
            double output = f.b0 * value + state_[stage][0];
            state_[stage][0] = f.b1 * value - f.a1 * output + state_[stage][1];
            state_[stage][1] = f.b2 * value - f.a2 * output;
            value = output;
        }
        return value;
    }

private:
    std::array<Biquad, 2> stages_;
    std::array<std::array<double, 2>, 2> state_{};
};

double toLufs(double meanSquare) { return -0.691 + 10.0 * std::log10(meanSquare); }

// Windowed-sinc interpolation taps for the in-between phases of four times
// oversampling; 12 taps per phase under a Blackman window, each phase
// normalised to unit gain, keep the error within 0.2 dB up to a quarter of
// the sample rate.
constexpr int OVERSAMPLING = 4;
constexpr int TAPS = 12;

std::array<std::array<double, TAPS>, OVERSAMPLING> interpolationTaps() {
    std::array<std::array<double, TAPS>, OVERSAMPLING> taps{};
    for (int phase = 0; phase < OVERSAMPLING; ++phase) {
        for (int tap = 0; tap < TAPS; ++tap) {
            // Distance in input samples from the interpolated point.
            double x = double(tap - TAPS / 2 + 1) - double(phase) / OVERSAMPLING;
            double sinc = x == 0.0 ? 1.0 : std::sin(TWO_PI / 2.0 * x) / (TWO_PI / 2.0 * x);
            double w = (x + TAPS / 2.0) / TAPS;
            double window = 0.42 - 0.5 * std::cos(TWO_PI * w) + 0.08 * std::cos(2.0 * TWO_PI * w);
            taps[size_t(phase)][size_t(tap)] = sinc * window;
        }
        double sum = 0.0;
        for (double tap : taps[size_t(phase)]) sum += tap;
        for (double& tap : taps[size_t(phase)]) tap /= sum;
    }
    return taps;
}

double truePeak(const std::vector<float>& channel) {
    static const auto taps = interpolationTaps();
    double peak = 0.0;
    for (size_t index = 0; index < channel.size(); ++index) {
        peak = std::max(peak, double(std::fabs(channel[index])));
        for (size_t phase = 1; phase < OVERSAMPLING; ++phase) {
            double sum = 0.0;
            for (int tap = 0; tap < TAPS; ++tap) {
                // Tap t weighs input sample index + t - TAPS/2 + 1.
                long long at = (long long)index + tap - TAPS / 2 + 1;
                if (at < 0 || at >= (long long)channel.size()) continue;
                sum += taps[phase][size_t(tap)] * channel[size_t(at)];
            }
            peak = std::max(peak, std::fabs(sum));
        }
    }
    return peak;
}

}  // namespace

double integratedLoudness(const StereoBuffer& buffer, float sampleRate) {
    // 400 ms blocks overlapping by 75 %, summed from 100 ms chunks so that
    // each block costs four additions.
    size_t step = size_t(std::lround(0.1 * sampleRate));
    KWeightingFilter left(sampleRate), right(sampleRate);
    std::vector<double> chunks;
    double sum = 0.0;
    for (size_t index = 0; index < buffer.frames(); ++index) {
        double l = left.process(buffer.left[index]);
        double r = right.process(buffer.right[index]);
        sum += l * l + r * r;
        if ((index + 1) % step == 0) {
            chunks.push_back(sum);
            sum = 0.0;
        }
    }
    std::vector<double> blockPowers;
    for (size_t first = 0; first + 4 <= chunks.size(); ++first) {
        blockPowers.push_back((chunks[first] + chunks[first + 1] + chunks[first + 2] + chunks[first + 3]) /
                              double(4 * step));
    }
    auto gatedMean = [&](double gateLufs) {
        double sum = 0.0;
        size_t count = 0;
        for (double power : blockPowers) {
            if (toLufs(power) > gateLufs) {
                sum += power;
                ++count;
            }
        }
        return count == 0 ? 0.0 : sum / double(count);
    };
    double absolute = gatedMean(-70.0);
    if (absolute == 0.0) return -std::numeric_limits<double>::infinity();
    return toLufs(gatedMean(toLufs(absolute) - 10.0));
}

double truePeakDb(const StereoBuffer& buffer) {
    return 20.0 * std::log10(std::max(truePeak(buffer.left), truePeak(buffer.right)));
}

double samplePeakDb(const StereoBuffer& buffer) {
    float peak = 0.0f;
    for (size_t index = 0; index < buffer.frames(); ++index) {
        peak = std::max({peak, std::fabs(buffer.left[index]), std::fabs(buffer.right[index])});
    }
    return 20.0 * std::log10(double(peak));
}

}  // namespace tarnwick::synth
