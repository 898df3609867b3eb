/*
 * Computes the float nodes: each compute reads its inputs and parameters through getValue, which
 * executes them first, then writes value; Switch, Multiply and Noise leave value as it was when
 * their inputs do not fit.
 */
#include "core/FloatNodes.h"

#include "base/HashNoise.h"
#include "core/StreamReader.h"

#include <cmath>
#include <limits>

namespace tarnwick {

void LocalTime::load(StreamReader& stream) {
    // Without a project on the stream the node joins no receivers, so no time reaches it.
    if (Project* project = stream.project()) registration.join(*project, this);
}

float LocalTime::getValue() {
    // Executing marks the node clean, and under a forced read the answer is the sub-step's time
    // rather than the stored value.
    execute();
    return forceEvaluation ? forcedTime : value;
}

void SwitchFloat::compute() {
    if (inputs.empty()) return;
    int32_t i = index.getValue();
    // Example: with three inputs, index 7 gives i = 2, the last input.
    if (i >= inputs.size()) i = inputs.size() - 1;
    // A negative index never comes from a sound stream; the first input is
    // the nearest one that exists.
    if (i < 0) i = 0;
    // A chosen input that is not a float node leaves value unchanged.
    if (auto* chosen = inputAs<FloatOperator>(i)) value = chosen->getValue();
}

void Multiply::compute() {
    if (inputs.size() >= 2) {
        float product = 1.0f;
        for (int32_t i = 0; i < inputs.size(); ++i) {
            // Inputs that are not float nodes are skipped, acting as a factor of 1.
            if (auto* factor = inputAs<FloatOperator>(i)) product *= factor->getValue();
        }
        value = product;
    }
}

void Noise::compute() {
    auto* source = inputs.size() == 1 ? inputAs<FloatOperator>(0) : nullptr;
    if (source) {
        float x = source->getValue();
        int32_t s = seed.getValue();
        // Example: seed 3 and input 0.5 give 205.5, which truncates to n = 205.
        double scaled = double(float(s)) * double(x) * 137.0;
        int32_t n = 0;
        if (std::isfinite(scaled)) {
            // NaN and infinity give n = 0; products past the int32 range saturate at its ends.
            n = scaled >= double(std::numeric_limits<int32_t>::max())   ? std::numeric_limits<int32_t>::max()
                : scaled <= double(std::numeric_limits<int32_t>::min()) ? std::numeric_limits<int32_t>::min()
                                                                        : int32_t(scaled);
        }
        float f = float(std::fabs(1.0 - double(hashNoise(n)) / 1073741824.0));
        Vec2 r = range.getValue();
        // f = 0 gives range.x and f = 1 gives range.y; for example, range (2, 6) with f = 0.25
        // gives 3.
        value = r.x + (r.y - r.x) * f;
    }
}

void Sinus::compute() {
    // Offset is written first, so it alone stands when the input is missing or not a float node.
    value = offset.getValue();
    if (inputs.size() == 1) {
        if (auto* source = inputAs<FloatOperator>(0)) {
            float a = frequency.getValue() * source->getValue();
            // The sine in double, rounded once: sinf can be a unit off.
            value = amplitude.getValue() * float(std::sin(double(a))) + value;
        }
    }
}

}  // namespace tarnwick
