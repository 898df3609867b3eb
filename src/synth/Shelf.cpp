#include "synth/Shelf.h"

#include "synth/Oscillator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarnwick::synth {
namespace {

// A biquad in direct form I, coefficients normalised by a0.
struct Biquad {
    double b0, b1, b2, a1, a2;

    void run(std::vector<float>& samples) const {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (float& sample : samples) {
            double x = sample;
            double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            sample = float(y);
        }
    }
};

}  // namespace

// The usual analogue shelf with the steepest slope that does not overshoot
// (shelf slope 1), mapped to digital by the bilinear transform.
void applyHighShelf(StereoBuffer& buffer, const ShelfSettings& settings, float sampleRate) {
    if (settings.gainDb == 0.0f) return;
    double amplitude = std::pow(10.0, settings.gainDb / 40.0);
    double omega = TWO_PI * std::min(double(settings.frequency), 0.45 * sampleRate) / sampleRate;
    double cosine = std::cos(omega);
    double alpha = std::sin(omega) / 2.0 * std::sqrt(2.0);
    double root = 2.0 * std::sqrt(amplitude) * alpha;
    double a0 = (amplitude + 1.0) - (amplitude - 1.0) * cosine + root;
    Biquad shelf{amplitude * ((amplitude + 1.0) + (amplitude - 1.0) * cosine + root) / a0,
                 -2.0 * amplitude * ((amplitude - 1.0) + (amplitude + 1.0) * cosine) / a0,
                 amplitude * ((amplitude + 1.0) + (amplitude - 1.0) * cosine - root) / a0,
                 2.0 * ((amplitude - 1.0) - (amplitude + 1.0) * cosine) / a0,
                 ((amplitude + 1.0) - (amplitude - 1.0) * cosine - root) / a0};
    shelf.run(buffer.left);
    shelf.run(buffer.right);
}

}  // namespace tarnwick::synth
