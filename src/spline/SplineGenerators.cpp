#include "spline/SplineGenerators.h"

#include <cmath>
#include <utility>

namespace tarnwick {

Vec3 SplineSpiral::evaluate(float t) {
    return {float(std::sin(double(t))), t, float(std::cos(double(t)))};
}

Vec3 SplineRamp::evaluate(float t) {
    float lowerT = startTime.getValue();
    Vec3 lower = startPoint.getValue();
    float upperT = endTime.getValue();
    Vec3 upper = endPoint.getValue();
    if (lowerT > upperT) {
        std::swap(lowerT, upperT);
        std::swap(lower, upper);
    }
    // Both ends are answered before the division, so equal parameters never
    // divide by zero.
    if (t <= lowerT) return lower;
    if (t >= upperT) return upper;
    return lerpClamped(lower, upper, (t - lowerT) / (upperT - lowerT));
}

}  // namespace tarnwick
